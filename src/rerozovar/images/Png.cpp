// The recompression of one PNG: its trials of colour types, filters and
// deflate settings through the stages of PngStages.h, the smallest whole
// file kept when it decodes to the same pixels.
#include "rerozovar/images/Png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>

#include "rerozovar/images/PngStages.h"

namespace trimora::images {

using namespace png;

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// What each level does. Every trial (a colour type with a filter strategy)
// is deflated quickly to rank them; the finalists, those within
// 1/kMarginDivisor of the best estimate, are ranked again more closely
// (at level 1 a redundant picture's only: on the others the best estimate
// goes on), and the best of them is deflated in earnest (at level 2 every
// finalist is, at libdeflate's most thorough level, and zopfli then tries
// the two best and the filtering of the smallest stream). Level 1
// deflates with libdeflate's level 11 (10 on a redundant picture): its
// level 12 makes streams a few tenths of a per cent smaller at twice the
// time. Level 0 deflates one trial, at libdeflate's level 10 (and zlib's
// level 9 when it proves redundant). libdeflate does the trials: its quick
// levels take a small part of zlib's time and rank the trials much as its
// thorough ones do, and its thorough ones make smaller streams than zlib's
// best. On small pictures, and on redundant ones (see below), zlib's
// strategies try as well, and the smallest stream of either is kept. On icons, wallpapers and the pictures of
// documentation sites this makes files about 4 % smaller than zlib's
// level 3 estimate and level 9 finalists did.
struct Plan {
  int estimate;           // libdeflate's level for the ranking (0: no ranking)
  int rank;               // its level for ranking the finalists again (0: the final one ranks them)
  int final;              // its level for the stream of the file
  int redundantFinal;     // the same for a redundant picture (0: none is told apart)
  std::size_t finalists;  // at most
};
// On a redundant picture libdeflate's level 11 took twice level 10's time
// for a few tenths of a per cent, where zlib's streams often did better
// than either.
constexpr Plan kPlans[] = {{0, 0, 10, 0, 1}, {6, 9, 11, 10, 3}, {6, 0, 12, 12, 3}};
constexpr std::size_t kMarginDivisor = 40;
// Below this many bytes of scanlines every trial is a finalist: deflating
// in earnest costs little more than the estimate, which misjudges a few
// bytes more often on small pictures.
constexpr std::size_t kEstimatedFrom = 4096;
// Up to this many bytes of filtered data zlib's strategies try the
// finalists too: there they win by a few bytes now and then, and cost
// little.
constexpr std::size_t kZlibUpTo = 64 << 10;
// Up to this many bytes of filtered data the strategies include zlib's
// smaller blocks with the longer search (beyond, on the unfiltered rows of
// a palette only). On larger icons (48 pixels and up) it took a third of
// a picture's time and made a smaller stream than libdeflate's and the
// other strategies' once in some three hundred icons, by a byte; on a
// palette screenshot's unfiltered rows it still won by some tens.
constexpr std::size_t kLongSearchUpTo = 8 << 10;
// A filtering at least this many times its quick stream's bytes is
// redundant (see below).
constexpr std::size_t kRedundant = 12;
// Up to this many bytes of every filtering of every colour type, the
// filterings are made once for all the rounds.
constexpr std::size_t kFilteredOnceUpTo = std::size_t{4} << 20;
// From this many bytes of a filtering, zlib's streams of filtered rows on a
// redundant picture are tried only when a sample of the rows says they
// can win (zlibWorthIt): four stripes, an eighth of the rows, and zlib's
// sample at most kSampleMargin / kSampleDivisor larger than libdeflate's.
constexpr std::size_t kSampledFrom = kPieceBytes;
constexpr unsigned kSampleStripes = 4;
constexpr std::size_t kSampleDivisor = 25, kSampleMargin = 1;
// How far back zlib looks.
constexpr std::size_t kWindow = 32 << 10;
// The zlib stream's two header bytes and its Adler-32.
constexpr std::size_t kZlibWrapper = 6;

struct Trial {
  std::size_t target = 0;
  int filter = 0;
  std::size_t besides = 0;  // the PLTE and tRNS bytes its colour type adds to the file
  std::size_t estimate = kNone;  // the file's bytes by the quick deflate (kNone: cut off)
  std::uint64_t digest = 0;      // of its filtered data
  std::string idat;
  std::size_t cost() const { return idat.size() + besides; }
};

std::size_t withMargin(std::size_t estimate) { return estimate + estimate / kMarginDivisor; }

// Whether the list of trials holds the trial.
bool holds(const std::vector<std::size_t>& trials, std::size_t trial) {
  return std::find(trials.begin(), trials.end(), trial) != trials.end();
}

void lowerTo(std::atomic<std::size_t>& value, std::size_t to) {
  for (std::size_t now = value.load(); to < now && !value.compare_exchange_weak(now, to);) {
  }
}

// A digest of a piece of filtered data: two checksums of it.
std::uint64_t digestOf(std::span<const std::uint8_t> data) {
  const uLong crc = crc32_z(0, data.data(), data.size());
  const uLong adler = adler32_z(1, data.data(), data.size());
  return (std::uint64_t{crc} << 32) ^ adler;
}

// One round's work on some trials: every piece of each, side by side.
// A trial cut off (its pieces so far already cost more than the limit)
// leaves its pieces not yet begun undone.
struct Progress {
  std::atomic<std::size_t> bits{0};  // of its pieces done
  std::atomic<std::size_t> left{0};  // pieces not yet done
  std::atomic<bool> cut{false};
  std::atomic<bool> failed{false};
  std::vector<DeflatedPiece> parts;  // the final round's streams
  std::vector<std::uint64_t> digests;
};

}  // namespace

PngResult optimizePng(std::string_view source, const PngOptions& options, std::stop_token stop) {
  PngResult result;
  RgbaImage img;
  PngSourceInfo info;
  if (!decodePng(source, img, &info, &result.error)) {
    // The header's own size, when that is what the decoder refused.
    const PngSize size = pngHeaderSize(source);
    if (size.tooLarge()) {
      result.status = PngResult::Status::TooLarge;
      result.error = std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
    }
    return result;
  }
  if (info.animated) {
    result.status = PngResult::Status::Animated;
    return result;
  }
  auto stopped = [&] {
    result.status = PngResult::Status::Stopped;
    return result;
  };
  platform::OwnThreads ownThreads;
  platform::TaskSpreader& threads = options.threads ? *options.threads : ownThreads;
  const int level = std::clamp(options.level, 0, 2);
  const Analysis analysis = analyse(img, info);
  std::vector<Target> targets = candidates(analysis, img, info, options.noColorTypeReduction);
  // The palettes in order of opacity among equals (below), by target.
  std::vector<bool> opacityOrdered;
  if (level == 0) {
    targets.resize(1);
  } else {
    // A second palette order: by brightness, which keeps neighbouring
    // indices close where the picture has gradients, so filters help.
    // Entries of equal brightness keep the order they first appear in,
    // which follows the picture (a grey ramp with translucency came out 6 %
    // larger with them in order of opacity), unless that leaves the palette
    // as it was, as it does for every entry of one colour: an overlay of
    // one colour in steps of opacity, in the order its steps first appear,
    // scatters the indices of a smooth ramp, and the steps in order of
    // opacity made a striped wallpaper 16 % smaller. A second order that
    // is the first one again is no trial.
    for (std::size_t i = 0, n = targets.size(); i < n; ++i) {
      if (targets[i].colorType != PNG_COLOR_TYPE_PALETTE || targets[i].palette.size() <= 4) continue;
      auto luma = [](std::uint32_t c) { return 299 * (c >> 24) + 587 * ((c >> 16) & 0xff) + 114 * ((c >> 8) & 0xff); };
      auto sortedBy = [&](bool opacityAmongEquals) {
        Target sorted = targets[i];
        std::stable_sort(sorted.palette.begin(), sorted.palette.end(), [&](std::uint32_t a, std::uint32_t b) {
          const bool ta = (a & 0xff) != 0xff, tb = (b & 0xff) != 0xff;
          if (ta != tb) return ta;
          if (luma(a) != luma(b)) return luma(a) < luma(b);
          return opacityAmongEquals && (a & 0xff) < (b & 0xff);
        });
        return sorted;
      };
      Target sorted = sortedBy(false);
      bool byOpacity = false;
      if (sorted.palette == targets[i].palette) {
        sorted = sortedBy(true);
        if (sorted.palette == targets[i].palette) continue;
        byOpacity = true;
      }
      if (sorted.hasBackground)
        sorted.background[0] = static_cast<std::uint16_t>(
            std::find(sorted.palette.begin(), sorted.palette.end(), targets[i].palette[targets[i].background[0]]) -
            sorted.palette.begin());
      targets.push_back(std::move(sorted));
      opacityOrdered.resize(targets.size(), false);
      opacityOrdered.back() = byOpacity;
    }
  }
  opacityOrdered.resize(targets.size(), false);

  std::vector<std::vector<std::uint8_t>> raws(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (!packRows(img, targets[i], raws[i], stop)) return stopped();

  auto bppOf = [](const Target& t) { return std::max<std::size_t>(1, static_cast<std::size_t>(t.bitsPerPixel() / 8)); };
  // The bytes of one filtering of the target: each row and its filter byte.
  auto filteredBytes = [&](const Target& t) { return (rowBytesOf(t, img.width) + 1) * img.height; };
  // On a small picture each colour type's every filtering is made once,
  // all at once, and read by every round (a large one's are filtered piece
  // by piece as each round deflates them, and never held whole).
  std::vector<std::vector<std::uint8_t>> every[kStrategies];
  std::size_t everyBytes = 0;
  for (const Target& t : targets) everyBytes += kStrategies * filteredBytes(t);
  if (level > 0 && everyBytes <= kFilteredOnceUpTo) {
    for (auto& e : every) e.resize(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
      std::vector<std::uint8_t> out[kStrategies];
      const Target& t = targets[i];
      if (!filterEvery(raws[i], rowBytesOf(t, img.width), img.height, bppOf(t), out, stop)) return stopped();
      for (int f = 0; f < kStrategies; ++f) every[f][i] = std::move(out[f]);
    }
  }
  // The rows from first up to end of the target filtered with the filter:
  // those made once, or made into scratch.
  auto filteredRows = [&](std::size_t target, int filter, std::uint32_t first, std::uint32_t end,
                          std::vector<std::uint8_t>& scratch) -> std::span<const std::uint8_t> {
    const Target& t = targets[target];
    const std::size_t stride = rowBytesOf(t, img.width) + 1;
    if (!every[filter].empty()) return std::span<const std::uint8_t>(every[filter][target]).subspan(first * stride, (end - first) * stride);
    filterRows(raws[target], rowBytesOf(t, img.width), first, end, bppOf(t), filter, scratch);
    return scratch;
  };
  auto filtered = [&](std::size_t target, int filter, std::vector<std::uint8_t>& out) {
    const Target& t = targets[target];
    if (!every[filter].empty()) {
      out = every[filter][target];
      return true;
    }
    return filterImage(raws[target], rowBytesOf(t, img.width), img.height, bppOf(t), filter, out, stop);
  };
  std::vector<RowPieces> pieces, zlibPieces;
  for (const Target& t : targets) {
    pieces.emplace_back(rowBytesOf(t, img.width), img.height);
    zlibPieces.emplace_back(rowBytesOf(t, img.width), img.height, kZlibPieceBytes, true);
  }

  // The trials: each colour type with each filter strategy (at level 0 the
  // one most likely best).
  std::vector<Trial> trials;
  // For each colour type, the cost (Trial::cost) up to which a stream still
  // makes a file smaller than the source: a larger one is of no use.
  std::vector<std::size_t> smallerUpTo(targets.size(), 0);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Target& t = targets[i];
    std::size_t besides = 0;
    if (t.colorType == PNG_COLOR_TYPE_PALETTE) {
      besides += 12 + 3 * t.palette.size();
      std::size_t translucent = 0;
      for (std::size_t k = 0; k < t.palette.size(); ++k)
        if ((t.palette[k] & 0xff) != 0xff) translucent = k + 1;
      if (translucent) besides += 12 + translucent;
    }
    const std::size_t file = assemble(t, img, info, std::string()).size();  // with no image data
    if (source.size() > file + 1) smallerUpTo[i] = source.size() - file - 1 + besides;
    auto add = [&](int filter) {
      Trial trial;
      trial.target = i;
      trial.filter = filter;
      trial.besides = besides;
      trials.push_back(std::move(trial));
    };
    if (level == 0) {
      const bool small = t.colorType == PNG_COLOR_TYPE_PALETTE || t.bitDepth < 8;
      add(small ? 0 : kAdaptive);
    } else {
      for (int f = 0; f <= kEntropy; ++f) add(f);
    }
  }
  std::size_t rawBytes = 0;
  for (const auto& r : raws) rawBytes = std::max(rawBytes, r.size());
  const Plan plan = kPlans[level];
  const unsigned most = threads.threads();

  // Deflates every piece of the trials picked at the level, side by side,
  // one trial's pieces after another's; a trial whose pieces so far cost
  // more than limit(trial) is cut off. done(trial) runs once every piece
  // of a trial not cut off is done. keep: the streams are kept for the file.
  // zlibFor (empty, or one for each trial picked): the zlib setting a
  // trial is deflated with instead (none: libdeflate).
  auto round = [&](const std::vector<std::size_t>& picked, int deflateLevel, bool keep, std::vector<Progress>& progress,
                   auto limit, auto done, const std::vector<const DeflateSetting*>& zlibFor) {
    auto zlibSetting = [&](std::size_t j) { return zlibFor.empty() ? nullptr : zlibFor[j]; };
    auto cutInto = [&](std::size_t j) -> const RowPieces& {
      return (zlibSetting(j) ? zlibPieces : pieces)[trials[picked[j]].target];
    };
    std::vector<std::pair<std::size_t, std::size_t>> tasks;  // (picked index, piece)
    for (std::size_t j = 0; j < picked.size(); ++j) {
      const std::size_t n = cutInto(j).count();
      progress[j].left = n;
      progress[j].digests.assign(n, 0);
      if (keep) progress[j].parts.resize(n);
      for (std::size_t p = 0; p < n; ++p) tasks.emplace_back(j, p);
    }
    // zlib's pieces, the longest tasks, begin first: the round then ends
    // with the last of them rather than some time after it.
    std::stable_partition(tasks.begin(), tasks.end(), [&](const auto& task) { return zlibSetting(task.first); });
    threads.spread(tasks.size(), most, [&](std::size_t k, unsigned) {
      const std::size_t j = tasks[k].first, p = tasks[k].second;
      Progress& g = progress[j];
      const Trial& t = trials[picked[j]];
      auto finish = [&] {
        if (g.left.fetch_sub(1) == 1 && !g.cut && !g.failed) done(j);
      };
      if (g.cut || stop.stop_requested()) {
        g.cut = true;
        return finish();
      }
      const Target& target = targets[t.target];
      const RowPieces& rows = cutInto(j);
      std::vector<std::uint8_t> scratch;
      const std::span<const std::uint8_t> data = filteredRows(t.target, t.filter, rows.first(p), rows.end(p), scratch);
      std::size_t pieceBits = 0;
      if (const DeflateSetting* setting = zlibSetting(j)) {
        // zlib looks back into the rows before the piece, as it would in
        // one stream of them all.
        std::vector<std::uint8_t> beforeScratch;
        const std::size_t stride = rowBytesOf(target, img.width) + 1;
        const std::uint32_t back =
            static_cast<std::uint32_t>(std::min<std::size_t>(rows.first(p), (kWindow + stride - 1) / stride));
        const std::span<const std::uint8_t> before =
            filteredRows(t.target, t.filter, rows.first(p) - back, rows.first(p), beforeScratch);
        const std::span<const std::uint8_t> dictionary(before.data() + before.size() - std::min(before.size(), kWindow),
                                                       std::min(before.size(), kWindow));
        // A stream that already makes a larger file than the limit is cut
        // off there, as it would be once its piece is done (its last byte
        // written may yet be its last one, and be only partly its own).
        bool over = false;
        auto tooLarge = [&](std::size_t bytes) {
          over = kZlibWrapper + (g.bits.load() + 7) / 8 + (bytes ? bytes - 1 : 0) + t.besides > limit(j);
          return over;
        };
        if (!zlibPiece(data, dictionary, *setting, g.parts[p], stop, tooLarge, rows.count() == 1)) {
          if (!stop.stop_requested() && !over) g.failed = true;
          g.cut = true;
          return finish();
        }
        pieceBits = g.parts[p].shape.end;
      } else if (keep) {
        if (!deflatePiece(data, deflateLevel, g.parts[p], rows.count() == 1)) g.failed = true;
        pieceBits = g.parts[p].shape.end;
      } else {
        // A ranking needs the bytes only; the pieces it compares are cut
        // alike, so their padding is alike too.
        g.digests[p] = digestOf(data);
        pieceBits = 8 * deflatedBytes(data, deflateLevel);
        if (!pieceBits) g.failed = true;
      }
      if (g.failed) {
        g.cut = true;
        return finish();
      }
      const std::size_t bits = g.bits.fetch_add(pieceBits) + pieceBits;
      if (kZlibWrapper + (bits + 7) / 8 + t.besides > limit(j)) g.cut = true;
      finish();
    });
  };
  // Each trial of tried with each zlib setting, for round().
  auto eachWithEach = [](const std::vector<std::size_t>& tried, std::span<const DeflateSetting> settings,
                         std::vector<std::size_t>& picked, std::vector<const DeflateSetting*>& zlibFor) {
    for (std::size_t i : tried)
      for (const DeflateSetting& setting : settings) {
        picked.push_back(i);
        zlibFor.push_back(&setting);
      }
  };
  auto digestOfTrial = [](const Progress& g) {
    std::uint64_t h = 0;
    for (std::uint64_t d : g.digests) h = (h ^ d) * 0xFF51AFD7ED558CCDull;
    return h;
  };

  // When every trial of chosen is of a palette in order of opacity: the
  // trial of another colour type or order ranked best (by the closer
  // ranking where it ran, else by estimate); otherwise kNone.
  std::vector<std::size_t> rankCosts(trials.size(), kNone);  // of the trials ranked again
  auto bestOtherThanOpacityOrdered = [&](const std::vector<std::size_t>& chosen) {
    std::size_t other = kNone;
    auto ordered = [&](std::size_t i) { return opacityOrdered[trials[i].target]; };
    if (chosen.empty() || !std::all_of(chosen.begin(), chosen.end(), ordered)) return other;
    auto key = [&](std::size_t i) { return std::make_pair(rankCosts[i], trials[i].estimate); };
    for (std::size_t i = 0; i < trials.size(); ++i)
      if (!ordered(i) && trials[i].estimate != kNone && (other == kNone || key(i) < key(other)))
        other = i;
    return other;
  };
  std::vector<std::size_t> finalists;
  std::size_t bestEstimate = kNone;
  // On a small picture zlib's strategies try the finalists too (on a tiny
  // one every trial).
  auto zlibToo = [&](std::size_t target) { return filteredBytes(targets[target]) <= kZlibUpTo; };
  bool small = true;
  for (std::size_t i = 0; i < targets.size(); ++i) small = small && zlibToo(i);
  // zlib's own best filterings on a small picture: the best few estimates,
  // however far from the best one (zlib ranks some filterings otherwise).
  std::vector<std::size_t> zlibTrials;
  const bool byEstimate = plan.estimate && trials.size() > plan.finalists && rawBytes >= kEstimatedFrom;
  // The unfiltered rows of a palette (or of grey below 8 bits), and those
  // of a screenshot or diagram: they repeat in long runs and far back,
  // which a quick deflate looks for too briefly. It can rank them thousands
  // of bytes behind a filtering that a thorough one makes larger (a
  // quantized wallpaper: 61 against 58 kB quickly, 36 against 37 kB
  // thoroughly; a screenshot: 61 against 58, then 52 against 55 kB), so
  // they go on whatever their estimate: a palette's always, any other
  // colour type's when the picture proves redundant (below).
  auto unfilteredIndices = [&](std::size_t i) {
    const Target& t = targets[trials[i].target];
    return trials[i].filter == 0 && (t.colorType == PNG_COLOR_TYPE_PALETTE || t.bitDepth < 8);
  };
  std::vector<std::size_t> lessons;  // such trials that the estimates left out
  if (byEstimate) {
    // The estimates; a trial already past the margin of the best so far can
    // no longer be a finalist and is cut off.
    std::vector<std::size_t> all(trials.size());
    for (std::size_t i = 0; i < trials.size(); ++i) all[i] = i;
    std::vector<Progress> progress(trials.size());
    std::atomic<std::size_t> marginLimit{kNone};
    round(all, plan.estimate, false, progress,
          [&](std::size_t j) { return small || trials[j].filter == 0 ? kNone : marginLimit.load(); },
          [&](std::size_t j) {
            Trial& t = trials[j];
            t.estimate = kZlibWrapper + (progress[j].bits + 7) / 8 + t.besides;
            t.digest = digestOfTrial(progress[j]);
            lowerTo(marginLimit, withMargin(t.estimate));
          },
          {});
    if (stop.stop_requested()) return stopped();
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < trials.size(); ++i)
      if (trials[i].estimate != kNone && trials[i].estimate <= marginLimit.load()) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return trials[a].estimate != trials[b].estimate ? trials[a].estimate < trials[b].estimate : a < b;
    });
    if (small) {
      for (std::size_t i = 0; i < trials.size(); ++i)
        if (trials[i].estimate != kNone) zlibTrials.push_back(i);
      std::sort(zlibTrials.begin(), zlibTrials.end(), [&](std::size_t a, std::size_t b) {
        return trials[a].estimate != trials[b].estimate ? trials[a].estimate < trials[b].estimate : a < b;
      });
    }
    if (!order.empty()) bestEstimate = trials[order.front()].estimate;
    for (std::size_t i : order) {
      if (finalists.size() == plan.finalists) break;
      if (!finalists.empty() && trials[i].estimate > withMargin(trials[finalists.front()].estimate)) break;
      // A filtering that gave the same bytes as an earlier one is the same trial.
      const bool same = std::any_of(finalists.begin(), finalists.end(), [&](std::size_t f) {
        return trials[f].estimate == trials[i].estimate && trials[f].digest == trials[i].digest;
      });
      if (!same) finalists.push_back(i);
    }
    for (std::size_t i = 0; i < trials.size(); ++i)
      if (unfilteredIndices(i) && !finalists.empty() && !holds(finalists, i))
        lessons.push_back(i);
  } else {
    for (std::size_t i = 0; i < trials.size(); ++i) finalists.push_back(i);
  }

  if (zlibTrials.empty()) {
    zlibTrials = finalists;
  } else {
    // The same bytes as an earlier one are the same trial.
    std::vector<std::size_t> distinct;
    for (std::size_t i : zlibTrials) {
      if (distinct.size() == plan.finalists) break;
      const bool same = std::any_of(distinct.begin(), distinct.end(), [&](std::size_t f) {
        return trials[f].estimate == trials[i].estimate && trials[f].digest == trials[i].digest;
      });
      if (!same) distinct.push_back(i);
    }
    zlibTrials = std::move(distinct);
  }
  // The bytes of the best finalist's quick stream, where one was made.
  std::size_t quickBytes = byEstimate ? trials[finalists[0]].estimate : kNone;
  // A filtering that deflates to a small part of itself has long matches:
  // there libdeflate's thorough levels take long, zlib is quick, and zlib's
  // long search over smaller blocks now and then makes the smaller stream.
  auto redundantBy = [&](std::size_t quick) {
    return quick != kNone && !finalists.empty() &&
           filteredBytes(targets[trials[finalists[0]].target]) >= kRedundant * quick;
  };
  // The finalists ranked again, more closely: the best goes on alone. One
  // whose stream is already larger than the best one's is cut off. Of the
  // pictures the estimates ranked, only redundant ones are: on the others
  // the best estimate made files as small as the closer ranking's choice
  // (on wallpapers smaller), at a small part of the time.
  // An unfiltered palette the estimates left out is ranked beside them
  // (on a picture ranked again anyway, as one more finalist; on another,
  // against the best estimate alone, which leaves the picture's redundancy
  // as its estimate judged it).
  const bool rankedByEstimate = plan.rank && byEstimate && !redundantBy(quickBytes);
  if (rankedByEstimate) finalists.resize(1);
  if (byEstimate && redundantBy(quickBytes))
    for (std::size_t i = 0; i < trials.size(); ++i)
      if (trials[i].target == trials[finalists[0]].target && trials[i].filter == 0 &&
          trials[i].estimate != kNone && !holds(finalists, i) && !holds(lessons, i))
        lessons.push_back(i);
  // The other way round, unfiltered rows of 8-bit samples that a quick
  // deflate ranks first can rank wrongly too: on a photograph of smooth
  // shades it found their repeats and put them 3 % ahead of every
  // filtering, past the margin, where a thorough deflate made the filtered
  // rows 11 % smaller. There the per-row choice by the sum of differences
  // is deflated in earnest as well, beside the best of the others: a
  // closer ranking of the two misjudged them both ways (on a wallpaper it
  // put the filtered rows ahead, which came out 2 % larger).
  std::vector<std::size_t> alsoInEarnest;
  if (byEstimate && !finalists.empty() && !redundantBy(quickBytes)) {
    const Trial& first = trials[finalists[0]];
    const Target& t = targets[first.target];
    if (first.filter == 0 && t.colorType != PNG_COLOR_TYPE_PALETTE && t.bitDepth >= 8)
      for (std::size_t i = 0; i < trials.size(); ++i)
        if (trials[i].target == first.target && trials[i].filter == kAdaptive) alsoInEarnest = {i};
  }
  const std::size_t lessonsFrom = finalists.size();
  finalists.insert(finalists.end(), lessons.begin(), lessons.end());
  if (plan.rank && finalists.size() > 1) {
    std::vector<Progress> progress(finalists.size());
    std::vector<std::size_t> costs(finalists.size(), kNone);
    // Cut off past the margin of the best so far: whether a trial came
    // within the margin of the best is then known whatever ran first.
    std::atomic<std::size_t> rankLimit{kNone};
    round(finalists, plan.rank, false, progress, [&](std::size_t) { return rankLimit.load(); },
          [&](std::size_t j) {
            costs[j] = kZlibWrapper + (progress[j].bits + 7) / 8 + trials[finalists[j]].besides;
            lowerTo(rankLimit, withMargin(costs[j]));
          },
          {});
    if (stop.stop_requested()) return stopped();
    for (std::size_t j = 0; j < finalists.size(); ++j) rankCosts[finalists[j]] = costs[j];
    std::vector<std::size_t> order(finalists.size());
    for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return costs[a] < costs[b]; });
    if (costs[order[0]] != kNone) {
      // A lesson that wins the closer ranking can still make the larger
      // stream in earnest (a palette screenshot: 1.6 % larger), so the
      // finalist that would have won without it is deflated in earnest
      // beside it: a lesson never makes a picture larger than leaving it out
      // would.
      if (lessonsFrom > 0 && order[0] >= lessonsFrom) {
        const auto without = std::find_if(order.begin(), order.end(), [&](std::size_t j) { return j < lessonsFrom; });
        alsoInEarnest.push_back(finalists[*without]);
      }
      finalists = {finalists[order[0]]};
      if (!rankedByEstimate) quickBytes = costs[order[0]];
    }
  }
  for (std::size_t i : alsoInEarnest)
    if (!holds(finalists, i)) finalists.push_back(i);
  // A palette in order of opacity that wins the ranking can still make the
  // larger stream in earnest (line art of one colour in steps of opacity,
  // by some tens of bytes): the best of the other trials is then deflated
  // in earnest beside it, so that order never makes a picture larger than
  // leaving it out would.
  const std::size_t withoutOpacityOrder = bestOtherThanOpacityOrdered(finalists);
  if (withoutOpacityOrder != kNone) finalists.push_back(withoutOpacityOrder);

  // A redundant picture's finalist goes to zlib's strategies as well.
  const bool redundant = plan.redundantFinal && redundantBy(quickBytes);

  // The finalists in earnest. A finalist whose stream already makes a
  // larger file than the ones that must stay (the best, or at level 2 the
  // two best) cannot be chosen and is cut off, so the choice is the one
  // that running every finalist to its end would make; at levels 0 and 1
  // so is one that cannot make a file smaller than the source, unless zlib
  // is still to try its picture.
  //
  // A redundant picture's zlib streams run beside them, and
  // stop once they make a larger file than a stream done: they are chosen
  // only when smaller than libdeflate's, so the choice is the one running
  // them after it makes, while the picture's last round ends sooner.
  const std::size_t places = level >= 2 ? 2 : 1;
  const std::size_t rounded = finalists.size();  // the finalists' streams come first in final
  std::vector<std::size_t> lastRound = finalists;
  std::vector<const DeflateSetting*> lastZlib(rounded, nullptr);
  // On a redundant picture zlib's level 9 with its default strategy never
  // made the smallest stream where libdeflate's did not: the filtered
  // strategy or the smaller blocks with the longer search always did
  // better, and a third stream of the picture cost as much as the two.
  // The run-length strategy, which looks one pixel back only, is quick and
  // did better than all of them on a large gradient with translucency,
  // whose rows repeat their differences (by 4 %).
  constexpr DeflateSetting kRedundantSettings[] = {
      {9, 9, Z_FILTERED, 0}, {9, 6, Z_DEFAULT_STRATEGY, 8192}, {9, 9, Z_RLE, 0}};
  std::vector<std::size_t> redundantTried;  // the trials those settings deflate
  // Whether each trial's zlib stream with its setting is worth making, by a
  // sample of the rows (kSampleStripes stripes, an eighth of the picture)
  // deflated by zlib and by libdeflate at level. On a large picture's
  // filtered rows zlib's streams took some half of the picture's time and
  // seldom won: where they did, zlib's sample was at most 2.6 % larger than
  // libdeflate's; where its sample was more, zlib never won. Unfiltered
  // rows are always worth it: a sample misses their repeats far back, and
  // zlib is quick on them.
  auto zlibWorthIt = [&](const std::vector<std::size_t>& picked, const std::vector<const DeflateSetting*>& zlibFor,
                         int deflateLevel) {
    std::vector<bool> worth(picked.size(), true);
    // The samples to make: each stream's by zlib (its index in picked),
    // and each of their trials' by libdeflate (none).
    std::vector<std::pair<std::size_t, const DeflateSetting*>> samples;
    for (std::size_t k = 0; k < picked.size(); ++k) {
      const Trial& t = trials[picked[k]];
      if (t.filter == 0 || filteredBytes(targets[t.target]) < kSampledFrom) continue;
      samples.emplace_back(picked[k], zlibFor[k]);
      if (std::none_of(samples.begin(), samples.end(), [&](const auto& m) { return m.first == picked[k] && !m.second; }))
        samples.emplace_back(picked[k], nullptr);
    }
    if (samples.empty()) return worth;
    std::vector<std::atomic<std::size_t>> bytes(samples.size());
    std::atomic<bool> failed{false};
    threads.spread(samples.size() * kSampleStripes, most, [&](std::size_t task, unsigned) {
      const auto [trial, setting] = samples[task / kSampleStripes];
      const Trial& t = trials[trial];
      const std::size_t q = task % kSampleStripes;
      const std::uint32_t first = static_cast<std::uint32_t>(img.height * (2 * q + 1) / (2 * kSampleStripes));
      const std::uint32_t end =
          std::min(img.height, first + std::max<std::uint32_t>(1, img.height / (8 * kSampleStripes)));
      std::vector<std::uint8_t> scratch;
      const std::span<const std::uint8_t> data = filteredRows(t.target, t.filter, first, end, scratch);
      std::size_t made = 0;
      if (setting) {
        DeflatedPiece piece;
        if (zlibPiece(data, {}, *setting, piece, stop, {}, true)) made = piece.stream.size();
      } else {
        made = deflatedBytes(data, deflateLevel);
      }
      if (!made) failed = true;
      bytes[task / kSampleStripes] += made;
    });
    for (std::size_t k = 0; k < picked.size(); ++k)
      for (std::size_t m = 0; m < samples.size(); ++m) {
        if (samples[m].first != picked[k] || samples[m].second != zlibFor[k]) continue;
        const auto libdeflate = std::find(samples.begin(), samples.end(), std::make_pair(picked[k], static_cast<const DeflateSetting*>(nullptr)));
        const std::size_t theirs = bytes[static_cast<std::size_t>(libdeflate - samples.begin())];
        worth[k] = !failed && bytes[m] * kSampleDivisor <= theirs * (kSampleDivisor + kSampleMargin);
      }
    return worth;
  };
  if (redundant) {
    // Most redundant pictures are smallest unfiltered, and zlib's long
    // search finds the repeats of unfiltered rows that libdeflate's quick
    // ranking puts behind other filterings: that filtering tries too,
    // when its estimate, or its closer ranking, came within the margin.
    std::vector<std::size_t> tried{finalists[0]};
    for (std::size_t i = 0; i < trials.size(); ++i)
      if (trials[i].target == trials[tried[0]].target && trials[i].filter == 0 && i != tried[0] &&
          ((bestEstimate != kNone && trials[i].estimate <= withMargin(bestEstimate)) ||
           (rankCosts[i] != kNone && rankCosts[i] <= withMargin(rankCosts[tried[0]]))))
        tried.push_back(i);
    std::vector<std::size_t> picked;
    std::vector<const DeflateSetting*> zlibFor;
    eachWithEach(tried, kRedundantSettings, picked, zlibFor);
    const std::vector<bool> worth = zlibWorthIt(picked, zlibFor, plan.redundantFinal);
    for (std::size_t k = 0; k < picked.size(); ++k)
      if (worth[k]) {
        lastRound.push_back(picked[k]);
        lastZlib.push_back(zlibFor[k]);
      }
    redundantTried = std::move(tried);
  }
  std::vector<Progress> final(lastRound.size());
  std::vector<std::size_t> zlibCosts(lastRound.size(), kNone);
  std::atomic<std::size_t> finalLimit{kNone}, zlibLimit{kNone};
  std::mutex finishedMutex;
  std::vector<std::size_t> finished;
  round(lastRound, redundant ? plan.redundantFinal : plan.final, true, final,
        [&](std::size_t j) {
          if (j >= rounded) return zlibLimit.load();
          const std::size_t limit = finalLimit.load();
          const Trial& t = trials[finalists[j]];
          return level < 2 && !zlibToo(t.target) && !redundant ? std::min(limit, smallerUpTo[t.target]) : limit;
        },
        [&](std::size_t j) {
          Trial& t = trials[lastRound[j]];
          const std::size_t cost = joinedSize(final[j].parts) + t.besides;
          lowerTo(zlibLimit, cost);
          if (j >= rounded) {
            zlibCosts[j] = cost;
            return;
          }
          std::lock_guard lock(finishedMutex);
          finished.insert(std::upper_bound(finished.begin(), finished.end(), cost), cost);
          if (finished.size() >= places) lowerTo(finalLimit, finished[places - 1]);
        },
        lastZlib);
  if (stop.stop_requested()) return stopped();
  // The finalists done, best first.
  std::vector<std::size_t> ranked;
  bool failed = false;
  for (std::size_t j = 0; j < rounded; ++j) {
    failed = failed || final[j].failed;
    if (final[j].cut || final[j].failed) {
      final[j].parts = {};
      continue;
    }
    ranked.push_back(j);
  }
  auto costOf = [&](std::size_t j) { return joinedSize(final[j].parts) + trials[finalists[j]].besides; };
  std::sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
    const std::size_t ca = costOf(a), cb = costOf(b);
    return ca != cb ? ca < cb : a < b;
  });
  if (ranked.empty()) {
    if (failed) {
      result.status = PngResult::Status::Unreadable;
      result.error = "compression failed";
    } else {
      result.status = PngResult::Status::NotSmaller;
    }
    return result;
  }
  const Trial& first = trials[finalists[ranked[0]]];
  Trial best;
  best.target = first.target;
  best.filter = first.filter;
  best.besides = first.besides;
  best.idat = joinPieces(final[ranked[0]].parts);
  // The redundant picture's zlib streams, each kept when it makes a
  // smaller file.
  for (std::size_t k = rounded; k < lastRound.size(); ++k) {
    if (zlibCosts[k] >= best.cost()) continue;
    const Trial& t = trials[lastRound[k]];
    best.target = t.target;
    best.filter = t.filter;
    best.besides = t.besides;
    best.idat = joinPieces(final[k].parts);
  }

  // zlib on a small picture: level 9 on the finalists, and its other
  // strategies on the one it makes the smallest stream of. A stream is
  // kept when it makes a smaller file.
  // zlibRound(tried, settings, limit): each trial with each setting, in
  // pieces as libdeflate's streams are; what each costs (kNone: cut off at
  // the limit), the best kept in best.
  auto zlibRound = [&](const std::vector<std::size_t>& tried, std::span<const DeflateSetting> settings,
                       std::size_t limitAt) {
    std::vector<std::size_t> picked;
    std::vector<const DeflateSetting*> zlibFor;
    eachWithEach(tried, settings, picked, zlibFor);
    std::vector<Progress> streams(picked.size());
    std::vector<std::size_t> costs(picked.size(), kNone);
    std::atomic<std::size_t> limit{limitAt};
    round(picked, 0, true, streams, [&](std::size_t) { return limit.load(); },
          [&](std::size_t k) {
            costs[k] = joinedSize(streams[k].parts) + trials[picked[k]].besides;
            lowerTo(limit, costs[k]);
          },
          zlibFor);
    for (std::size_t k = 0; k < picked.size() && !stop.stop_requested(); ++k) {
      const Trial& t = trials[picked[k]];
      if (costs[k] >= best.cost()) continue;
      best.target = t.target;
      best.filter = t.filter;
      best.besides = t.besides;
      best.idat = joinPieces(streams[k].parts);
    }
    return costs;
  };
  constexpr DeflateSetting kLevel9[] = {{9, 9, Z_DEFAULT_STRATEGY, 0}};
  // zlib's level 6 over its smaller blocks picks the filtering for its
  // thorough strategies much as their own level 9 did (on icons the same
  // one nine times in ten, and where not, one a few bytes behind), at a
  // sixth of its time. On a tiny picture, whose every trial is one, level
  // 9 still picks, at little cost; on larger icons it never made a stream
  // more than a few bytes smaller than the strategies did. On a palette of
  // more than kLongSearchUpTo bytes level 9 picks as well: there level 6
  // picked worse (a diagram in a help manual 0.5 % larger, synthetic ones up to
  // a tenth), and such pictures are few beside the icons.
  constexpr DeflateSetting kPick[] = {{6, 6, Z_DEFAULT_STRATEGY, 0}};
  // The long search last: larger pictures leave it out.
  constexpr DeflateSetting kStrategies[] = {{9, 9, Z_FILTERED, 0}, {9, 9, Z_RLE, 0}, {9, 6, Z_DEFAULT_STRATEGY, 8192}};
  if (zlibToo(best.target)) {
    // The pick runs to its end on every finalist: the one it does best on
    // is the one the strategies try, unless a redundant picture's last
    // round has already tried them all on it.
    const bool pickQuickly = byEstimate && (targets[best.target].colorType != PNG_COLOR_TYPE_PALETTE ||
                                            filteredBytes(targets[best.target]) <= kLongSearchUpTo);
    const std::vector<std::size_t> costs = zlibRound(zlibTrials, pickQuickly ? kPick : kLevel9, kNone);
    if (stop.stop_requested()) return stopped();
    const std::size_t k = static_cast<std::size_t>(std::min_element(costs.begin(), costs.end()) - costs.begin());
    const bool tried = holds(redundantTried, zlibTrials[k]);
    if (costs[k] != kNone && !tried) {
      std::span<const DeflateSetting> strategies = kStrategies;
      if (filteredBytes(targets[trials[zlibTrials[k]].target]) > kLongSearchUpTo && !unfilteredIndices(zlibTrials[k]))
        strategies = strategies.first(2);
      zlibRound({zlibTrials[k]}, strategies, best.cost());
    }
  } else if (!plan.estimate && redundantBy(best.cost())) {
    // Level 0's one trial, redundant by its own stream: zlib's level 9,
    // often the smaller there, tries it too.
    zlibRound(finalists, kLevel9, best.cost());
  }
  if (stop.stop_requested()) return stopped();

  if (level >= 2) {
    // Zopfli on the two best filterings (different ones when they differ),
    // and on the one of the smallest stream so far when zlib made it of
    // another: zopfli often does best where zlib does.
    std::vector<const Trial*> picks;
    for (std::size_t r = 0; r < std::min<std::size_t>(2, ranked.size()); ++r)
      picks.push_back(&trials[finalists[ranked[r]]]);
    // Where palettes in order of opacity take both places, the best of the
    // others tries as well (see above).
    if (std::all_of(picks.begin(), picks.end(), [&](const Trial* t) { return opacityOrdered[t->target]; })) {
      const auto other = std::find_if(ranked.begin(), ranked.end(),
                                      [&](std::size_t j) { return !opacityOrdered[trials[finalists[j]].target]; });
      if (other != ranked.end()) picks.push_back(&trials[finalists[*other]]);
    }
    for (const Trial& t : trials)
      if (t.target == best.target && t.filter == best.filter &&
          std::find(picks.begin(), picks.end(), &t) == picks.end())
        picks.push_back(&t);
    // One after the other: each already keeps every core busy.
    ZopfliBudget budget(filteredBytes(targets[best.target]));
    for (const Trial* pick : picks) {
      // Zopfli reads the whole filtering at once.
      std::vector<std::uint8_t> data;
      if (!filtered(pick->target, pick->filter, data)) return stopped();
      std::string z;
      const double share = pick == picks.front() ? 0.5 : 0.9;
      if (zopfliWithinBudget(data, z, stop, budget, share, threads) && z.size() + pick->besides < best.cost()) {
        best.target = pick->target;
        best.filter = pick->filter;
        best.besides = pick->besides;
        best.idat = std::move(z);
      }
    }
    if (stop.stop_requested()) return stopped();
  }

  // The trials' copies and streams are done with: the check below holds a
  // whole picture once more, and other pictures may keep copies now.
  trials = {};
  raws = {};
  for (auto& e : every) e = {};
  std::vector<Progress>().swap(final);
  std::string out = assemble(targets[best.target], img, info, best.idat);
  best.idat = {};
  if (out.size() >= source.size()) {
    result.status = PngResult::Status::NotSmaller;
    return result;
  }
  // The promise is pixel-exactness: check it on the bytes we would write.
  if (!decodesTo(out, img)) {
    result.status = PngResult::Status::NotSmaller;
    result.error = "recompressed picture did not match";
    return result;
  }
  result.status = PngResult::Status::Optimized;
  result.data = std::move(out);
  return result;
}

}  // namespace trimora::images
