#include "common/pstr.h"

std::string str_cat(std::string_view a, std::string_view b) {
    std::string s(a.substr(0, kStrMax));
    const std::size_t room = kStrMax - s.size();
    s.append(b.substr(0, room));
    return s;
}
