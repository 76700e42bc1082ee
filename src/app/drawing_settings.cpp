#include "app/drawing_settings.h"

#include <algorithm>
#include <charconv>

#include "common/state.h"
#include "platform/settings.h"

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

DrawingSettings drawing_settings() {
    DrawingSettings s;
    s.count_table_mib = setting_or_exit(setting("CUBIC3D_REUSE_MIB"), count_table_mib_of);
    return s;
}

DrawingOptions explore_drawing(const DrawingSettings& s) {
    std::size_t bytes = s.count_table_mib << 20;
#if defined(__EMSCRIPTEN__)
    bytes = std::min(bytes, kPageCountTableMib << 20);
#endif
    DrawingOptions o;
    o.threads = once_state.threads;
    o.first_hits = bytes > 0;
    o.count_table_bytes = bytes;
    return o;
}
