// Clock: the time of day from the back end, split into its fields.
#include "platform/clock.h"

#include <time.h>

#include <algorithm>

#include "platform/core.h"
#include "platform/i_backend.h"

namespace {

constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

}  // namespace

void GETTIME(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
             std::uint16_t& hundredths) {
    // Back ends give 0 ... 8 639 999; folding into one day keeps the fields
    // in range whatever they give.
    std::int32_t t = backend_time_of_day() % kHundredthsPerDay;
    if (t < 0) {
        t += kHundredthsPerDay;
    }
    hundredths = static_cast<std::uint16_t>(t % 100);
    second = static_cast<std::uint16_t>(t / 100 % 60);
    minute = static_cast<std::uint16_t>(t / 6000 % 60);
    hour = static_cast<std::uint16_t>(t / 360000);
}

std::int32_t local_time_of_day() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    const std::int32_t seconds =
        (local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59);
    const auto hundredths = static_cast<std::int32_t>(ts.tv_nsec / 10'000'000);
    return std::clamp(seconds * 100 + hundredths, 0, kHundredthsPerDay - 1);
}
