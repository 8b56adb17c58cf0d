#pragma once
// What every benchmark prints for the one table of scripts/bench.sh: rows of a measurement, its
// baseline, their ratio and the target, each row starting with "| ". A ratio measured by pairs of
// turns also shows its spread: the lowest and highest pair, and the number of pairs.
#include <benchmark/benchmark.h>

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

inline void row(const char *name, double measured, double baseline, const char *unit, const char *target,
                double ratio, double lowest, double highest, int pairs)
{
    char spread[64] = "";
    if (pairs > 0)
        std::snprintf(spread, sizeof spread, "%.2f - %.2f (%d)", lowest, highest, pairs);
    std::printf("| %-46s | %10.2f %-2s | %10.2f %-2s | %8.2f | %-10s | %-20s |\n", name, measured, unit, baseline,
                unit, ratio, target, spread);
    std::fflush(stdout);
}

inline void row(const char *name, double measured, double baseline, const char *unit, const char *target)
{
    row(name, measured, baseline, unit, target, baseline != 0 ? measured / baseline : 0.0, 0, 0, 0);
}

// Keeps each run's time per iteration (real time, in the run's unit) by its full name.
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
    double time(const std::string &name) const
    {
        const auto it = times.find(name);
        return it == times.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> times;
};

} // namespace benchtable
