#pragma once
// What every benchmark prints for the one table of scripts/bench.sh: rows of a measurement, its
// baseline, their ratio and the target, each row starting with "| ".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace benchtable {

inline void row(const char *name, double measured, double baseline, const char *unit, const char *target)
{
    std::printf("| %-46s | %10.2f %-2s | %10.2f %-2s | %8.2f | %-10s |\n", name, measured, unit, baseline, unit,
                baseline != 0 ? measured / baseline : 0.0, target);
    std::fflush(stdout);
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
