#pragma once
// Clocks for benchmarks that time two things in one iteration, and the report of
// such a pair as the ratio that states the target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// CPU time of this thread: a measurement on the GUI thread is not disturbed by
// other threads of a loaded machine.
inline double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The median of per-iteration figures (the upper one of an even count).
inline double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The least of the repetitions, beside the median of --benchmark_repetitions:
// on a shared machine the least is the run that met the fewest other jobs.
inline double minimumOf(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// Wall time, for work spread over the cores.
inline double wallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A baseline and a subject timed alternately in every iteration, so both meet the
// same machine; reported as their means (in units of scale seconds, named with
// unit) and the subject's ratio to the baseline, with the target as the label.
struct PairedTimes {
    double baseline = 0, subject = 0;

    void report(benchmark::State& state, const std::string& unit, double scale, const std::string& baselineName,
                const std::string& subjectName, double target) const
    {
        const double n = double(state.iterations());
        const std::string ratio = "ratio_" + subjectName + "_to_" + baselineName;
        state.counters[unit + "_" + baselineName] = scale * baseline / n;
        state.counters[unit + "_" + subjectName] = scale * subject / n;
        state.counters[ratio] = subject / baseline;
        char bound[32];
        std::snprintf(bound, sizeof bound, "%g", target);
        state.SetLabel("target: " + ratio + " <= " + bound);
    }
};
