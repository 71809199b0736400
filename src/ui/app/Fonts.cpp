/*
 * Adjusts a widget's font size and palette to the background it has at the time of the call. Text
 * colours pass through one contrast test, which changes them only over a dark background.
 */
#include "ui/app/Fonts.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace trimora::ui {

namespace {

// The relative luminance of a colour, as the usual contrast rules define it.
double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter: black and white
  // give 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadable = 4.5;

}  // namespace

void changeFontSize(QWidget* w, double points) {
  QFont f = w->font();
  // Qt reports -1 points for a font sized in pixels.
  if (f.pointSizeF() <= 0) return;
  f.setPointSizeF(qMax<qreal>(6, f.pointSizeF() + points));
  w->setFont(f);
}

bool isDark(const QColor& background) { return background.lightnessF() < 0.5; }

QColor readableText(const QColor& design, const QColor& background) {
  if (!isDark(background) || contrast(design, background) >= kReadable) return design;
  const QColor hsl = design.toHsl();
  const int hue = hsl.hslHue(), saturation = hsl.hslSaturation();
  // Hue and saturation stay fixed while the lightness climbs from the design's own in steps of 5,
  // so the first match is the closest step to the design: 64, 69, 74 and so on.
  for (int lightness = hsl.lightness(); lightness <= 255; lightness += 5) {
    const QColor lighter = QColor::fromHsl(hue, saturation, lightness);
    if (contrast(lighter, background) >= kReadable) return lighter;
  }
  // Reached when no step met the contrast.
  return Qt::white;
}

void setTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  const QColor readable = readableText(colour, p.color(w->backgroundRole()));
  p.setColor(QPalette::WindowText, readable);
  // Disabled text has its own palette group, set here too so that it is not greyed.
  p.setColor(QPalette::Disabled, QPalette::WindowText, readable);
  w->setPalette(p);
}

void setReadOnlyLook(QWidget* field) {
  QPalette p = field->palette();
  const QColor base = p.color(QPalette::Base);
  if (isDark(base)) {
    // Raises the lightness by 24 of 255, so a base of 40 becomes 64; the text colour is left
    // alone.
    p.setColor(QPalette::Base, QColor::fromHsl(base.hslHue(), base.hslSaturation(),
                                               std::min(255, base.lightness() + 24)));
  } else {
    p.setColor(QPalette::Base, QColor(0xE5, 0xE5, 0xE5));
    p.setColor(QPalette::Text, Qt::black);
  }
  field->setPalette(p);
}

}  // namespace trimora::ui
