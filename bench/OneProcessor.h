#pragma once
// The one processor a benchmark measures its ratios on. The processors of one machine can differ
// in speed (those of a virtual machine by tens of per cent), so a ratio whose measured and baseline
// runs land on different processors reads wrong. While a OneProcessor lives, the thread that made
// it runs on one processor, and so do the threads and processes it starts meanwhile (they inherit
// its affinity); it gives the thread back its set when it ends.
//
// QV_BENCH_CPU names the processor. Unset, the fastest of the allowed ones is taken: each is timed
// on a short fixed piece of work, several rounds by turns, and keeps its median time (a virtual
// processor can run fast for moments and slow most of the time); of those within 5 % of the
// fastest the lowest numbered wins, so that runs on one machine choose alike.
#include "ByTurns.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace benchprocessor {

inline bool pinTo(int processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// The time of a fixed piece of integer work (a few milliseconds) on the processor this thread is on.
inline double calibrationNs()
{
    const double start = benchtable::monotonicNs();
    volatile std::uint64_t sink = 0;
    std::uint64_t x = 88172645463325252ULL;
    for (int i = 0; i < 2000000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    sink = x;
    (void)sink;
    return benchtable::monotonicNs() - start;
}

// The processor to use among the allowed ones, or -1 (with the reason on stderr).
inline int choose(const cpu_set_t &allowed)
{
    if (const char *named = std::getenv("QV_BENCH_CPU"); named && *named) {
        char *end = nullptr;
        errno = 0;
        const long processor = std::strtol(named, &end, 10);
        if (errno != 0 || *end != '\0' || processor < 0 || processor >= CPU_SETSIZE || !CPU_ISSET(processor, &allowed)) {
            std::fprintf(stderr, "QV_BENCH_CPU=%s is not a processor this process may use\n", named);
            return -1;
        }
        return int(processor);
    }
    std::map<int, std::vector<double>> rounds;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor)
        if (CPU_ISSET(processor, &allowed))
            rounds[processor];
    if (rounds.size() > 1) {
        for (int round = 0; round < 9; ++round)
            for (auto &[processor, times] : rounds)
                if (pinTo(processor))
                    times.push_back(calibrationNs());
    }
    std::map<int, double> typical;
    double fastest = std::numeric_limits<double>::max();
    for (const auto &[processor, times] : rounds) {
        typical[processor] = times.empty() ? 0 : byturns::median(times);
        fastest = std::min(fastest, typical[processor]);
    }
    for (const auto &[processor, ns] : typical)
        if (ns <= fastest * 1.05)
            return processor;
    return -1;
}

class OneProcessor
{
public:
    OneProcessor()
    {
        CPU_ZERO(&m_allowed);
        if (sched_getaffinity(0, sizeof m_allowed, &m_allowed) != 0) {
            std::fprintf(stderr, "cannot read the processors this process may use: %s\n", std::strerror(errno));
            return;
        }
        const int processor = choose(m_allowed);
        if (processor >= 0 && pinTo(processor))
            m_processor = processor;
        else
            sched_setaffinity(0, sizeof m_allowed, &m_allowed);
        if (m_processor >= 0)
            std::fprintf(stderr, "ratios measured on processor %d\n", m_processor);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof m_allowed, &m_allowed); }
    OneProcessor(const OneProcessor &) = delete;
    OneProcessor &operator=(const OneProcessor &) = delete;

    // The processor, or -1 when this thread could not be pinned (the ratios would not compare).
    int processor() const { return m_processor; }

private:
    cpu_set_t m_allowed;
    int m_processor = -1;
};

} // namespace benchprocessor
