// Names and values as messages print them: a file name, a key or an
// argument may hold a newline or an escape sequence, which would break the
// message's line or move the terminal's cursor.
#pragma once

#include <string>
#include <string_view>

// NAME with every control character (C0, DEL and, in UTF-8, C1) as \xNN;
// every other byte as it is.
std::string echo_name(std::string_view name);

// VALUE as echo_name gives it, cut after 80 characters with "…": a key or
// an argument that is echoed back, of whatever length it came.
std::string echo_value(std::string_view value);
