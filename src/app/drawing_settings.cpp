#include "app/drawing_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "common/state.h"
#include "platform/settings.h"

namespace {

bool same_word(std::string_view text, std::string_view word) {
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

}  // namespace

std::optional<std::size_t> count_table_mib_of(std::string_view text) {
    if (text.empty()) {
        return kCountTableDefaultMib;
    }
    std::size_t mib = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mib);
    if (ec != std::errc{} || end != text.data() + text.size() || mib > kCountTableMaxMib) {
        return std::nullopt;
    }
    return mib;
}

std::optional<bool> first_hits_of(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    for (const std::string_view on : {"1", "yes", "true"}) {
        if (same_word(text, on)) {
            return true;
        }
    }
    for (const std::string_view off : {"0", "no", "false"}) {
        if (same_word(text, off)) {
            return false;
        }
    }
    return std::nullopt;
}

DrawingSettings drawing_settings() {
    DrawingSettings s;
    s.first_hits = setting_or_exit(setting("CUBIC3D_FIRST_HITS"), first_hits_of);
    s.count_table_mib = setting_or_exit(setting("CUBIC3D_REUSE_MIB"), count_table_mib_of);
    return s;
}

DrawingOptions explore_drawing(const DrawingSettings& s) {
    std::size_t mib = s.count_table_mib;
#if defined(__EMSCRIPTEN__)
    mib = std::min(mib, kPageCountTableMib);
#endif
    // A 32-bit size_t (the page) holds less than 4096 MiB in bytes.
    mib = std::min(mib, SIZE_MAX >> 20);
    DrawingOptions o;
    o.threads = once_state.threads;
    o.first_hits = s.first_hits;
    o.count_table_bytes = mib << 20;
    return o;
}

void tell_missing_table(const DrawingOptions& o, DrawingContext& ctx) {
    if (o.count_table_bytes > 0 && ctx.count_table() == nullptr) {
        std::fprintf(stderr,
                     "cubic3d: CUBIC3D_REUSE_MIB: the %zu MiB of the count table cannot be had; "
                     "explore mode draws without it\n",
                     o.count_table_bytes >> 20);
    }
}
