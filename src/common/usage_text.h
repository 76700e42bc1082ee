// The rows of a usage text (--help): a name on the left, what it does
// beside it, broken into lines of at most 80 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// "  LEFT" and HELP from column COLUMN on (on the next line when LEFT
// reaches it), its further lines at COLUMN too; ends in a newline.
std::string usage_row(std::string_view left, std::string_view help, std::size_t column);

// WORDS broken into lines of at most 80 characters, the first starting at
// column FIRST (after what the caller has written), the others indented by
// INDENT; no newline at the end.
std::string usage_wrapped(std::string_view words, std::size_t first, std::size_t indent);
