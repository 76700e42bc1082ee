#include "common/pstr.h"

std::string STRCAT(std::string_view a, std::string_view b) {
    std::string s(a.substr(0, STRMAX));
    const std::size_t room = STRMAX - s.size();
    s.append(b.substr(0, room));
    return s;
}
