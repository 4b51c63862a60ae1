#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

// Timing shared by the benchmarks: this thread's CPU time, so that builds running beside a
// benchmark do not count, and the median of several runs.
namespace bench {

inline double now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

inline double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The median milliseconds of runs calls of work.
template <class Work>
double measure(int runs, Work work) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const double start = now();
        work();
        samples.push_back(now() - start);
    }
    return median(samples);
}

}  // namespace bench
