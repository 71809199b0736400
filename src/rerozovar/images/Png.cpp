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
#include <optional>

#include "rerozovar/images/PngStages.h"

namespace trimora::images {

using namespace png;

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct Trial {
  std::size_t target = 0;
  int filter = 0;
  std::size_t besides = 0;  // the PLTE and tRNS bytes its colour type adds to the file
  std::size_t estimate = kNone;  // the file's bytes by the quick deflate (kNone: not a finalist)
  std::uint64_t digest = 0;      // of its filtered data
  std::vector<std::uint8_t> data;  // its filtered data, kept for the later rounds
  std::string idat;
  std::size_t cost() const { return idat.size() + besides; }
};

// The quick deflate that ranks the trials, and the finalists it leaves for
// level 9: those within 1/kMarginDivisor of the best estimate, at most
// kFinalists of them. Level 3 ranks the trials as level 9 does far more
// often than the levels around it. Over some two thousand pictures of real
// sites no finalist whose estimate was more than 1.7 % above the best one's
// came out smallest at level 9, so the margin is 2.5 %: a wider one only
// runs level 9 on trials that lose.
constexpr DeflateSetting kEstimate{3, 9, Z_DEFAULT_STRATEGY, 0};
constexpr DeflateSetting kLevel9{9, 9, Z_DEFAULT_STRATEGY, 0};
constexpr std::size_t kMarginDivisor = 40;
constexpr std::size_t kFinalists = 3;
// Below this many bytes of scanlines level 9 costs little more than the
// estimate, and the estimate misjudges a few bytes more often: every trial
// is a finalist.
constexpr std::size_t kEstimatedFrom = 4096;
// The scanline bytes of one piece of the filtering.
constexpr std::size_t kFilterPieceBytes = 64 << 10;

std::size_t withMargin(std::size_t estimate) { return estimate + estimate / kMarginDivisor; }

void lowerTo(std::atomic<std::size_t>& value, std::size_t to) {
  for (std::size_t now = value.load(); to < now && !value.compare_exchange_weak(now, to);) {
  }
}

// task(i, deflater) for every i below count, side by side on the threads,
// as many at once as there are deflaters, each with a deflater of its own.
template <class Task>
void runTasks(platform::TaskSpreader& threads, std::size_t count, std::vector<Deflater>& deflaters, Task task) {
  threads.spread(count, static_cast<unsigned>(deflaters.size()),
                 [&](std::size_t i, unsigned slot) { task(i, deflaters[slot]); });
}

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
  if (level == 0) {
    targets.resize(1);
  } else {
    // A second palette order: by brightness, which keeps neighbouring
    // indices close where the picture has gradients, so filters help.
    for (std::size_t i = 0, n = targets.size(); i < n; ++i) {
      if (targets[i].colorType != PNG_COLOR_TYPE_PALETTE || targets[i].palette.size() <= 4) continue;
      Target sorted = targets[i];
      std::uint32_t background = sorted.hasBackground ? sorted.palette[sorted.background[0]] : 0;
      auto luma = [](std::uint32_t c) { return 299 * (c >> 24) + 587 * ((c >> 16) & 0xff) + 114 * ((c >> 8) & 0xff); };
      std::stable_sort(sorted.palette.begin(), sorted.palette.end(), [&](std::uint32_t a, std::uint32_t b) {
        const bool ta = (a & 0xff) != 0xff, tb = (b & 0xff) != 0xff;
        if (ta != tb) return ta;
        return luma(a) < luma(b);
      });
      if (sorted.hasBackground)
        sorted.background[0] = static_cast<std::uint16_t>(
            std::find(sorted.palette.begin(), sorted.palette.end(), background) - sorted.palette.begin());
      targets.push_back(std::move(sorted));
    }
  }

  std::vector<std::vector<std::uint8_t>> raws(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (!packRows(img, targets[i], raws[i], stop)) return stopped();

  auto bppOf = [](const Target& t) { return std::max<std::size_t>(1, static_cast<std::size_t>(t.bitsPerPixel() / 8)); };
  // The bytes of one filtering of the target: each row and its filter byte.
  auto filteredBytes = [&](const Target& t) { return (rowBytesOf(t, img.width) + 1) * img.height; };
  auto filtered = [&](std::size_t target, int filter, std::vector<std::uint8_t>& out) {
    const Target& t = targets[target];
    return filterImage(raws[target], rowBytesOf(t, img.width), img.height, bppOf(t), filter, out, stop);
  };

  // The trials: each colour type with each filter strategy. At level 1 a
  // quick deflate of every trial picks the few finalists; level 9 runs on
  // those only, and other deflate settings then on the best of them. Level
  // 2 runs level 9 on every trial, for the two best that zopfli tries.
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
  // As many tasks at once as there are threads, fewer for a picture whose
  // working copies (a filtering and its stream each) would not fit in about
  // 1 GB together.
  std::size_t rawBytes = 0;
  for (const auto& r : raws) rawBytes = std::max(rawBytes, r.size());
  const std::size_t byMemory = std::max<std::size_t>(1, (std::size_t{1} << 30) / std::max<std::size_t>(1, 2 * rawBytes));
  const std::size_t workers = std::min(byMemory, static_cast<std::size_t>(threads.threads()));
  std::vector<Deflater> deflaters(std::max<std::size_t>(1, std::min(workers, trials.size())));
  // The filtered copies kept for later rounds, counted in the budget the
  // pictures at work share; what this one took goes back when it is done.
  PngKeptBytes ownBudget(kPictureKeptBytes);
  struct Taken {
    PngKeptBytes& from;
    std::atomic<std::size_t> bytes{0};
    ~Taken() { giveBack(); }
    void giveBack() { from.giveBack(bytes.exchange(0)); }
    bool take(std::size_t n) {
      if (!from.take(n)) return false;
      bytes += n;
      return true;
    }
    void put(std::size_t n) {
      bytes -= n;
      from.giveBack(n);
    }
  } taken{options.kept ? *options.kept : ownBudget};
  // What a stream of the trial reads: its kept copy, or its rows filtered
  // as the stream goes, so that a large picture's streams side by side do
  // not each hold a whole filtering.
  auto inputOf = [&](const Trial& t, std::optional<FilteredInput>& in) -> FilteredInput& {
    if (!t.data.empty()) return in.emplace(t.data);
    const Target& target = targets[t.target];
    return in.emplace(raws[t.target], rowBytesOf(target, img.width), img.height, bppOf(target), t.filter);
  };

  std::vector<std::size_t> finalists;
  const bool byEstimate = level == 1 && trials.size() > kFinalists && rawBytes >= kEstimatedFrom;
  if (byEstimate) {
    // Where the filtered copies of every trial fit the budget together,
    // each colour type's filterings are made in one pass over its rows.
    std::size_t together = 0;
    for (const Target& t : targets) together += kStrategies * filteredBytes(t);
    if (taken.take(together)) {
      // In pieces of rows, side by side: a large picture's filtering is
      // not one thread's work while the others wait for its trials. The
      // copies are made first, side by side too.
      std::vector<std::array<std::vector<std::uint8_t>, kStrategies>> outs(targets.size());
      runTasks(threads, targets.size() * kStrategies, deflaters, [&](std::size_t k, Deflater&) {
        outs[k / kStrategies][k % kStrategies].resize((rowBytesOf(targets[k / kStrategies], img.width) + 1) *
                                                      img.height);
      });
      struct Piece {
        std::size_t target;
        std::uint32_t first, end;
      };
      std::vector<Piece> pieces;
      for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::size_t rows = std::max<std::size_t>(1, kFilterPieceBytes / rowBytesOf(targets[i], img.width));
        for (std::uint32_t y = 0; y < img.height; y += static_cast<std::uint32_t>(std::min<std::size_t>(rows, img.height - y)))
          pieces.push_back({i, y, static_cast<std::uint32_t>(std::min<std::size_t>(img.height, y + rows))});
      }
      runTasks(threads, pieces.size(), deflaters, [&](std::size_t k, Deflater&) {
        const Piece& p = pieces[k];
        const Target& t = targets[p.target];
        const std::size_t bpp = std::max<std::size_t>(1, static_cast<std::size_t>(t.bitsPerPixel() / 8));
        filterEveryRows(raws[p.target], rowBytesOf(t, img.width), p.first, p.end, bpp, outs[p.target].data(), stop);
      });
      if (stop.stop_requested()) return stopped();
      for (Trial& trial : trials) trial.data = std::move(outs[trial.target][static_cast<std::size_t>(trial.filter)]);
    }
    // The estimates; a trial already past the margin of the best so far can
    // no longer be a finalist and stops there. A trial with no copy yet makes
    // one, to keep for the later rounds, while the budget allows.
    std::atomic<std::size_t> marginLimit{kNone};
    runTasks(threads, trials.size(), deflaters, [&](std::size_t i, Deflater& deflater) {
      Trial& t = trials[i];
      const std::size_t bytes = filteredBytes(targets[t.target]);
      const bool made = t.data.empty() && taken.take(bytes);
      auto drop = [&] {
        t.data = {};
        if (made) taken.put(bytes);
      };
      if (made && !filtered(t.target, t.filter, t.data)) return drop();
      std::optional<FilteredInput> in;
      FilteredInput& input = inputOf(t, in);
      std::string z;
      if (deflater.compress(input, kEstimate, &marginLimit, t.besides, z, stop) != Deflater::Outcome::Done)
        return drop();
      t.estimate = z.size() + t.besides;
      t.digest = input.digest();
      lowerTo(marginLimit, withMargin(t.estimate));
      if (t.estimate > marginLimit.load()) drop();
    });
    if (stop.stop_requested()) return stopped();
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < trials.size(); ++i)
      if (trials[i].estimate != kNone) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return trials[a].estimate != trials[b].estimate ? trials[a].estimate < trials[b].estimate : a < b;
    });
    for (std::size_t i : order) {
      if (finalists.size() == kFinalists) break;
      if (!finalists.empty() && trials[i].estimate > withMargin(trials[finalists.front()].estimate)) break;
      // A filtering that gave the same bytes as an earlier one is the same trial.
      const bool same = std::any_of(finalists.begin(), finalists.end(), [&](std::size_t f) {
        return trials[f].estimate == trials[i].estimate && trials[f].digest == trials[i].digest;
      });
      if (!same) finalists.push_back(i);
    }
    std::vector<bool> final(trials.size());
    for (std::size_t i : finalists) final[i] = true;
    for (std::size_t i = 0; i < trials.size(); ++i)
      if (!final[i]) trials[i].data = {};
  } else {
    for (std::size_t i = 0; i < trials.size(); ++i) finalists.push_back(i);
  }

  // Other deflate settings, run on the best filtering at level 9 only, each
  // kept when it is smaller than the ones before it: the filtered
  // strategy, runs only, and smaller blocks with a longer search. Their
  // streams stop once they make a larger file than one already made of
  // that filtering (the level-9 stream or another setting's).
  const DeflateSetting settings[] = {
      {9, 9, Z_FILTERED, 0}, {9, 9, Z_RLE, 0}, {9, 6, Z_DEFAULT_STRATEGY, 8192}};
  // Run the one most often smallest first: the others then stop early.
  constexpr std::size_t runOrder[] = {2, 0, 1};
  constexpr std::size_t kSettings = std::size(settings);
  // The settings of one finalist; a run given up has its limit at 0.
  struct SettingsRun {
    std::string streams[kSettings];
    std::atomic<std::size_t> limit{kNone};
    bool begun = false;
    Deflater deflaters[kSettings];  // for the threads that help the finalist's own one
  };
  auto runSetting = [&](std::size_t r, const Trial& t, SettingsRun& run, Deflater& deflater) {
    const std::size_t k = runOrder[r];
    std::optional<FilteredInput> in;
    if (deflater.compress(inputOf(t, in), settings[k], &run.limit, t.besides, run.streams[k], stop) ==
        Deflater::Outcome::Done)
      lowerTo(run.limit, run.streams[k].size() + t.besides);
    else
      run.streams[k].clear();
  };

  // Level 9 on the finalists. A trial whose stream already makes a larger
  // file than the ones that must stay (the best, or at level 2 the two
  // best) cannot be chosen and stops there, so the choice is the one that
  // running every finalist to its end would make.
  //
  // The finalist of the best estimate is the best at level 9 far more
  // often than not: its other settings run beside the level-9 round, on
  // threads that would otherwise wait for the round's longest stream, and
  // give up as soon as another finalist turns out to be the best. That
  // one's settings then begin as soon as its own stream is done, while the
  // round's other streams go on, where every stream of the round is under
  // way already; else they come after the round, when the best is known
  // (one thread running the round finds that out first). While other
  // files or pictures wait for the threads, no thread would wait for the
  // round: the settings then come after it, and nothing is run in vain.
  const std::size_t places = level >= 2 ? 2 : 1;
  const std::size_t lead =
      byEstimate && !finalists.empty() && level >= 1 && !threads.workWaits() ? finalists[0] : kNone;
  std::atomic<std::size_t> finalLimit{kNone};
  std::mutex finishedMutex;
  std::vector<std::size_t> finished;
  std::size_t bestDone = kNone;    // the finalist of the smallest stream so far
  std::size_t settingsOf = lead;   // the finalist whose settings are under way
  std::size_t roundBegun = 0;      // the round's streams begun
  std::vector<SettingsRun> runs(finalists.size());
  // At level 1 the settings' streams are kept only where they make a file
  // smaller than the source, so they stop once they cannot (at level 2 the
  // best stream is also what zopfli must beat, and stays as it was).
  if (level == 1)
    for (std::size_t j = 0; j < finalists.size(); ++j) runs[j].limit = smallerUpTo[trials[finalists[j]].target];
  std::vector<bool> ended(finalists.size());  // its stream done or cut
  auto at = [&](std::size_t i) {
    return static_cast<std::size_t>(std::find(finalists.begin(), finalists.end(), i) - finalists.begin());
  };
  auto beats = [&](std::size_t a, std::size_t b) {
    return trials[a].cost() != trials[b].cost() ? trials[a].cost() < trials[b].cost() : a < b;
  };
  if (lead != kNone) runs[0].begun = true;
  const std::size_t beside = lead == kNone ? 0 : kSettings;
  runTasks(threads, finalists.size() + beside, deflaters, [&](std::size_t j, Deflater& deflater) {
    if (j >= finalists.size()) return runSetting(j - finalists.size(), trials[lead], runs[0], deflater);
    const std::size_t i = finalists[j];
    Trial& t = trials[i];
    {
      std::lock_guard lock(finishedMutex);
      ++roundBegun;
    }
    std::optional<FilteredInput> in;
    const bool done =
        deflater.compress(inputOf(t, in), kLevel9, &finalLimit, t.besides, t.idat, stop) == Deflater::Outcome::Done;
    if (!done) t.idat.clear();
    std::size_t follow = kNone;
    {
      std::lock_guard lock(finishedMutex);
      ended[j] = true;
      if (done) {
        finished.insert(std::upper_bound(finished.begin(), finished.end(), t.cost()), t.cost());
        if (finished.size() >= places) lowerTo(finalLimit, finished[places - 1]);
        if (bestDone == kNone || beats(i, bestDone)) bestDone = i;
        if (i == settingsOf) lowerTo(runs[j].limit, t.cost());
      }
      // The finalist whose settings are under way has its stream done or
      // cut, and a better one than it is done: they give up.
      if (settingsOf != kNone && ended[at(settingsOf)] && bestDone != settingsOf) {
        runs[at(settingsOf)].limit = 0;
        settingsOf = kNone;
      }
      if (settingsOf == kNone && lead != kNone && bestDone != kNone && roundBegun == finalists.size() &&
          !runs[at(bestDone)].begun) {
        SettingsRun& run = runs[at(bestDone)];
        lowerTo(run.limit, trials[bestDone].cost());
        run.begun = true;
        settingsOf = follow = bestDone;
      }
    }
    if (follow != kNone) {
      SettingsRun& run = runs[at(follow)];
      threads.spread(kSettings, kSettings, [&](std::size_t r, unsigned slot) {
        runSetting(r, trials[follow], run, slot == 0 ? deflater : run.deflaters[slot]);
      });
    }
  });
  if (stop.stop_requested()) return stopped();
  std::vector<std::size_t> ranked;
  for (std::size_t i : finalists)
    if (!trials[i].idat.empty()) ranked.push_back(i);
  std::sort(ranked.begin(), ranked.end(), beats);
  if (ranked.empty()) {
    result.status = PngResult::Status::Unreadable;
    result.error = "compression failed";
    return result;
  }
  Trial best;
  best.target = trials[ranked[0]].target;
  best.filter = trials[ranked[0]].filter;
  best.besides = trials[ranked[0]].besides;
  best.idat = trials[ranked[0]].idat;

  if (level >= 1) {
    SettingsRun& run = runs[at(ranked[0])];
    if (!run.begun) {
      lowerTo(run.limit, best.cost());
      runTasks(threads, kSettings, deflaters,
               [&](std::size_t r, Deflater& deflater) { runSetting(r, trials[ranked[0]], run, deflater); });
      if (stop.stop_requested()) return stopped();
    }
    for (std::string& z : run.streams)
      if (!z.empty() && z.size() < best.idat.size()) best.idat = std::move(z);
    if (level >= 2) {
      // Zopfli on the two best filterings (different ones when they differ).
      std::vector<const Trial*> picks{&trials[ranked[0]]};
      if (ranked.size() > 1) picks.push_back(&trials[ranked[1]]);
      // One after the other: each already keeps every core busy.
      ZopfliBudget budget(filteredBytes(targets[best.target]));
      for (const Trial* pick : picks) {
        // Zopfli reads the whole filtering at once: made again where none is kept.
        std::vector<std::uint8_t> made;
        const bool kept = !pick->data.empty();
        if (!kept && !filtered(pick->target, pick->filter, made)) return stopped();
        std::string z;
        const double share = pick == picks.front() ? 0.5 : 0.9;
        if (zopfliWithinBudget(kept ? pick->data : made, z, stop, budget, share, threads) &&
            z.size() + pick->besides < best.cost()) {
          best.target = pick->target;
          best.filter = pick->filter;
          best.besides = pick->besides;
          best.idat = std::move(z);
        }
      }
      if (stop.stop_requested()) return stopped();
    }
  }

  // The trials' copies and streams are done with: the check below holds a
  // whole picture once more, and other pictures may keep copies now.
  trials = {};
  raws = {};
  std::vector<Deflater>().swap(deflaters);
  std::vector<SettingsRun>().swap(runs);
  taken.giveBack();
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
