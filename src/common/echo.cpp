#include "common/echo.h"

#include <cstdio>

namespace {

constexpr std::size_t kEchoMax = 80;  // characters of an echoed value

void escape(std::string& out, unsigned code) {
    char esc[8];
    std::snprintf(esc, sizeof esc, "\\x%02X", code);
    out += esc;
}

}  // namespace

std::string echo_name(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0u;
        if (byte < 0x20 || byte == 0x7F) {
            escape(out, byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            escape(out, next);  // U+0080 ... U+009F, the C1 controls (CSI among them)
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string echo_value(std::string_view value) {
    // Count characters as UTF-8 starts them: every byte but 10xxxxxx.
    std::size_t chars = 0, cut = value.size();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80 && ++chars > kEchoMax) {
            cut = i;
            break;
        }
    }
    std::string out = echo_name(value.substr(0, cut));
    if (cut < value.size()) {
        out += "…";
    }
    return out;
}
