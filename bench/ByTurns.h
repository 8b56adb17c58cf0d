#pragma once
// A ratio measured like for like: the measured work and its baseline run by turns, a pair of turns
// at a time, each pair's first turn alternating between them, on the one processor the caller is
// pinned to. The row's ratio is the median of the pairs' own ratios, not the ratio of the two
// medians: a pair's two turns see the same state of a shared machine, so its ratio cancels what
// changed between pairs, and the median leaves out the pairs a burst of other work fell on. The
// lowest and highest pair give the spread. Work done in this process is timed by its processor
// time; a side whose work runs in other processes times itself.
#include "BenchTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace byturns {

// The clock of work done in this process: the processor time of all its threads. On the one
// processor it equals the time passed while nothing else runs there, and leaves out the time other
// processes of a busy machine (or the host of a virtual one) hold the processor. A reading costs
// a system call (microseconds on a virtual machine), so a turn reads it as seldom as it can.
inline double cpuNs()
{
    return benchtable::clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

// A side of a pair: does its work the number of times and gives the nanoseconds that count in
// all, negative when a run failed.
using Run = std::function<double(int repeats)>;

// Each time, all of the work counts.
template<typename Work> Run whole(Work work)
{
    return [work](int repeats) mutable {
        const double start = cpuNs();
        for (int i = 0; i < repeats; ++i)
            work();
        return cpuNs() - start;
    };
}

// Each time the run gives the nanoseconds that count itself (leaving out what it must set up or
// tear down around the work), negative when it failed.
template<typename OneRun> Run timedByEach(OneRun run)
{
    return [run](int repeats) mutable {
        double total = 0;
        for (int i = 0; i < repeats; ++i) {
            const double ns = run();
            if (ns < 0)
                return -1.0;
            total += ns;
        }
        return total;
    };
}

struct Options
{
    int pairs = 21;
    int warmUpPairs = 1;
    // Each turn repeats its run until it has taken about this long (measured once, in the warm-up),
    // so a turn of short runs is not mostly the clock's own noise.
    double turnMs = 0;
    // The baseline is this many times one baseline run (a growth compared with a multiple of a
    // smaller size).
    double baselineTimes = 1;
};

struct Ratio
{
    double measured = 0; // median time of one measured run
    double baseline = 0; // median time of the baseline (times baselineTimes)
    double median = 0;   // median of the pairs' ratios
    double lowest = 0;
    double highest = 0;
    int pairs = 0;
    std::vector<std::pair<double, double>> times; // each pair's (measured, baseline), in order
};

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The ratio of pairs of (measured, baseline) times; pairs with a failed side are left out.
inline Ratio fromPairs(const std::vector<std::pair<double, double>> &pairs)
{
    std::vector<double> measured;
    std::vector<double> baseline;
    std::vector<double> ratios;
    for (const auto &[m, b] : pairs) {
        if (m < 0 || b <= 0)
            continue;
        measured.push_back(m);
        baseline.push_back(b);
        ratios.push_back(m / b);
    }
    Ratio ratio;
    if (ratios.empty())
        return ratio;
    ratio.measured = median(measured);
    ratio.baseline = median(baseline);
    ratio.median = median(ratios);
    ratio.lowest = *std::min_element(ratios.begin(), ratios.end());
    ratio.highest = *std::max_element(ratios.begin(), ratios.end());
    ratio.pairs = int(ratios.size());
    ratio.times = pairs;
    return ratio;
}

namespace detail {

// One turn: the time of one run, or negative when one failed. A turn of several short runs first
// does one untimed, so that the memory and caches hold what this side's work leaves, as in a loop
// of it alone, not what the other side's left.
inline double turn(const Run &run, int repeats)
{
    if (repeats > 1 && run(1) < 0)
        return -1;
    const double ns = run(repeats);
    return ns < 0 ? ns : ns / repeats;
}

inline int repeatsFor(double oneRunNs, double turnMs)
{
    if (oneRunNs <= 0 || turnMs <= 0)
        return 1;
    return std::max(1, int(std::ceil(turnMs * 1e6 / oneRunNs)));
}

} // namespace detail

// Times of one run, in nanoseconds, by pairs of turns.
inline Ratio measure(const Run &measured, const Run &baseline, const Options &options = {})
{
    double measuredWarm = 0;
    double baselineWarm = 0;
    for (int i = 0; i < std::max(1, options.warmUpPairs); ++i) {
        measuredWarm = measured(1);
        baselineWarm = baseline(1);
    }
    const int measuredRepeats = detail::repeatsFor(measuredWarm, options.turnMs);
    const int baselineRepeats = detail::repeatsFor(baselineWarm, options.turnMs);
    std::vector<std::pair<double, double>> pairs;
    for (int i = 0; i < options.pairs; ++i) {
        double m = 0;
        double b = 0;
        if (i % 2 == 0) {
            m = detail::turn(measured, measuredRepeats);
            b = detail::turn(baseline, baselineRepeats);
        } else {
            b = detail::turn(baseline, baselineRepeats);
            m = detail::turn(measured, measuredRepeats);
        }
        pairs.emplace_back(m, b < 0 ? b : b * options.baselineTimes);
    }
    return fromPairs(pairs);
}

// A growth against a growth: how the measured work grows from a small size to a large one, against
// how its baseline grows between the same sizes. Two growths measured apart can each move with the
// machine (a large size that spills the processor's caches grows faster than any work can help),
// so each round runs all four sides by turns, the first of them rotating from round to round, and
// the round's figure is (measured growth) / (baseline growth). Each growth is a side's large run
// against baselineTimes of its small runs; options.pairs is the number of rounds.
struct Growths
{
    Ratio measured; // the measured work's growth: (large, small times baselineTimes) by rounds
    Ratio baseline; // the baseline's growth, likewise
    Ratio against;  // the growths by rounds: the median of (measured growth) / (baseline growth)
};

inline Growths measureGrowths(const Run &measuredLarge, const Run &measuredSmall, const Run &baselineLarge,
                              const Run &baselineSmall, const Options &options = {})
{
    const Run *sides[] = {&measuredLarge, &measuredSmall, &baselineLarge, &baselineSmall};
    constexpr int kSides = 4;
    double warm[kSides] = {};
    for (int i = 0; i < std::max(1, options.warmUpPairs); ++i)
        for (int side = 0; side < kSides; ++side)
            warm[side] = (*sides[side])(1);
    int repeats[kSides];
    for (int side = 0; side < kSides; ++side)
        repeats[side] = detail::repeatsFor(warm[side], options.turnMs);
    std::vector<std::pair<double, double>> measured;
    std::vector<std::pair<double, double>> baseline;
    std::vector<std::pair<double, double>> growths;
    for (int round = 0; round < options.pairs; ++round) {
        double ns[kSides];
        for (int turn = 0; turn < kSides; ++turn) {
            const int side = (round + turn) % kSides;
            ns[side] = detail::turn(*sides[side], repeats[side]);
        }
        const auto small = [&options](double one) { return one < 0 ? one : one * options.baselineTimes; };
        measured.emplace_back(ns[0], small(ns[1]));
        baseline.emplace_back(ns[2], small(ns[3]));
        const bool failed = ns[0] < 0 || ns[1] <= 0 || ns[2] < 0 || ns[3] <= 0;
        growths.emplace_back(failed ? -1 : ns[0] / small(ns[1]), failed ? -1 : ns[2] / small(ns[3]));
    }
    return {fromPairs(measured), fromPairs(baseline), fromPairs(growths)};
}

// The row of a ratio measured by turns, its times given in the unit (nanoseconds divided by
// nsPerUnit), with its spread. Without a valid pair the row is missing; with a bound, a median
// ratio outside it fails the benchmark.
inline void row(const char *name, const Ratio &ratio, double nsPerUnit, const char *unit, const char *target,
                std::optional<benchtable::Bound> bound = std::nullopt)
{
    const double median = ratio.pairs > 0 ? ratio.median : std::nan("");
    benchtable::row(name, ratio.measured / nsPerUnit, ratio.baseline / nsPerUnit, unit, target, median,
                    ratio.lowest, ratio.highest, ratio.pairs);
    if (bound && ratio.pairs > 0 && !bound->holds(median))
        benchtable::fail(name, "misses its target");
    // The pairs in the order they ran, for the log.
    std::fprintf(stderr, "  pairs (measured/baseline %s):", unit);
    for (const auto &[m, b] : ratio.times)
        std::fprintf(stderr, " %.3g/%.3g", m / nsPerUnit, b / nsPerUnit);
    std::fprintf(stderr, "\n");
}

} // namespace byturns
