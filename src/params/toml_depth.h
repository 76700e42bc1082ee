// How deep a TOML text nests, found before a TOML parser reads it: toml++
// recurses once for every part of a dotted key (a.b.c = 1, [a.b.c]) with no
// limit, so that a file of some thousand parts overflows the stack. A
// picture file needs two levels: [[picture]] and its keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where a text nests deeper than the limit, and how.
struct DepthFault {
    std::uint32_t line;
    std::string what;  // "keys of more than 8 parts (a.b.c...)"
};

// The first place in TEXT where a key or table header has more than MAX
// dotted parts, or arrays and inline tables nest more than MAX deep.
// Strings (multi-line ones too) and comments are skipped. A text that is not
// TOML may be refused here for what looks like a deep key: it would not be
// read anyway. A TOML text within the limits is never refused.
std::optional<DepthFault> toml_depth_fault(std::string_view text, int max);
