// What the benchmarks measure with besides the clock: medians and the
// extremes of a run's rounds, the processor time of the whole process, and
// its resident size.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

// A display refresh at 60 Hz in milliseconds: what a step of explore mode
// should stay within.
inline constexpr double kRefreshMs = 16.7;

inline double median_of(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double least_of(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

inline double most_of(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Processor time of the whole process, all its threads, in seconds.
inline double process_cpu_seconds() {
#if defined(__linux__)
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
#else
    return 0;
#endif
}

// A line of /proc/self/status in KiB (VmRSS: resident now, VmHWM: the most
// so far); 0 where there is none.
inline double status_kib(const char* field) {
    double kib = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
                std::sscanf(line + n + 1, "%lf", &kib);
            }
        }
        std::fclose(f);
    }
    return kib;
}
