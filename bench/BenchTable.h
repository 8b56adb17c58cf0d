#pragma once
// What every benchmark prints for the one table of scripts/bench.sh: rows of a measurement, its
// baseline, their ratio and the target, each row starting with "| ". A ratio measured by pairs of
// turns also shows its spread: the lowest and highest pair, and the number of pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace benchtable {

inline double clockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

inline double monotonicNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

// A measurement that is not a number (a benchmark that never ran) shows as "missing", never as a
// figure that could read as meeting its target.
inline void row(const char *name, double measured, double baseline, const char *unit, const char *target,
                double ratio, double lowest, double highest, int pairs)
{
    char spread[64] = "";
    if (pairs > 0)
        std::snprintf(spread, sizeof spread, "%.2f - %.2f (%d)", lowest, highest, pairs);
    if (std::isnan(measured) || std::isnan(ratio))
        std::printf("| %-46s | %10s %-2s | %10.2f %-2s | %8s | %-10s | %-20s |\n", name, "missing", unit, baseline,
                    unit, "-", target, spread);
    else
        std::printf("| %-46s | %10.2f %-2s | %10.2f %-2s | %8.2f | %-10s | %-20s |\n", name, measured, unit,
                    baseline, unit, ratio, target, spread);
    std::fflush(stdout);
}

inline void row(const char *name, double measured, double baseline, const char *unit, const char *target)
{
    row(name, measured, baseline, unit, target, baseline != 0 ? measured / baseline : 0.0, 0, 0, 0);
}

// Keeps each run's time per iteration (real time, in the run's unit) by its full name. A name with
// no run (never registered, filtered out, or ended in an error) gives no figure: its row shows
// "missing", stderr names it, and the benchmark fails (main returns allRan() ? 0 : 1).
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string &name)
    {
        const auto it = times.find(name);
        if (it != times.end())
            return it->second;
        std::fprintf(stderr, "no run of %s: its row has no measurement\n", name.c_str());
        missing = true;
        return std::nan("");
    }
    bool allRan() const { return !missing; }
    std::map<std::string, double> times;
    bool missing = false;
};

} // namespace benchtable
