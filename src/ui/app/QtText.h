#pragma once
// The program's texts are UTF-8 bytes; Qt's are QStrings.

#include <QString>

#include <string>
#include <string_view>

namespace trimora::ui {

inline QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace trimora::ui
