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

// Set once a row of this benchmark had no measurement or missed the target it checks.
inline bool &failedRows()
{
    static bool failed = false;
    return failed;
}

// What main returns: 1 once a row was missing or missed a checked target.
inline int exitCode()
{
    return failedRows() ? 1 : 0;
}

// Fails the benchmark, saying why on stderr.
inline void fail(const char *name, const char *why)
{
    std::fprintf(stderr, "row \"%s\": %s\n", name, why);
    failedRows() = true;
}

// A target a row checks: a figure at most, at least, or exactly a value, or between two.
struct Bound
{
    enum class Kind { AtMost, AtLeast, Exactly, Between } kind;
    double value;
    double highest = 0; // Between: value to highest

    static Bound atMost(double value) { return {Kind::AtMost, value}; }
    static Bound atLeast(double value) { return {Kind::AtLeast, value}; }
    static Bound exactly(double value) { return {Kind::Exactly, value}; }
    static Bound between(double lowest, double highest) { return {Kind::Between, lowest, highest}; }
    bool holds(double figure) const
    {
        if (std::isnan(figure))
            return false;
        switch (kind) {
        case Kind::AtMost:
            return figure <= value;
        case Kind::AtLeast:
            return figure >= value;
        case Kind::Between:
            return figure >= value && figure <= highest;
        case Kind::Exactly:
            break;
        }
        return figure == value;
    }
};

// A measurement that is not a number (a benchmark that never ran, a ratio without a valid pair)
// shows as "missing", never as a figure that could read as meeting its target, and fails the
// benchmark.
inline void row(const char *name, double measured, double baseline, const char *unit, const char *target,
                double ratio, double lowest, double highest, int pairs)
{
    char spread[64] = "";
    if (pairs > 0)
        std::snprintf(spread, sizeof spread, "%.2f - %.2f (%d)", lowest, highest, pairs);
    if (std::isnan(measured) || std::isnan(ratio))
        fail(name, "no measurement");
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

// A row whose measurement must be within the bound, or the benchmark fails.
inline void checkedRow(const char *name, double measured, double baseline, const char *unit, const char *target,
                       Bound bound)
{
    row(name, measured, baseline, unit, target);
    if (!std::isnan(measured) && !bound.holds(measured))
        fail(name, "misses its target");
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
