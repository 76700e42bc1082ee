// How the program draws, as the settings say (platform/settings.h):
// CUBIC3D_FIRST_HITS switches explore mode's first hits, CUBIC3D_REUSE_MIB
// sizes its count table (render/context.h). Every program that reads the
// settings reads these at start-up, whether it draws with them or not, so
// that a bad value ends it with exit code 2 before anything opens.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "render/context.h"

constexpr std::size_t kCountTableDefaultMib = 256;
constexpr std::size_t kCountTableMaxMib = 65536;
// The page's memory grows by what it takes and never gives it back: there
// the count table gets at most this.
constexpr std::size_t kPageCountTableMib = 64;

// CUBIC3D_REUSE_MIB's value for the text of the variable: the default when
// it is empty, nothing when it is not a whole number from 0 to
// kCountTableMaxMib.
std::optional<std::size_t> count_table_mib_of(std::string_view text);
// CUBIC3D_FIRST_HITS's: on for 1, yes, true and the empty text, off for 0,
// no and false, in any letter case; nothing for anything else.
std::optional<bool> first_hits_of(std::string_view text);

struct DrawingSettings {
    bool first_hits = true;
    std::size_t count_table_mib = kCountTableDefaultMib;
};

// The settings as the environment gives them; a value they do not take
// ends the program with exit code 2 and a line naming what they take.
DrawingSettings drawing_settings();

// The options of explore mode's drawing context: the program's threads
// (once_state.threads), and the memories the settings ask for, the table's size capped where it
// must be (in the page, and to what a size_t holds) before it is taken in bytes.
DrawingOptions explore_drawing(const DrawingSettings& s);

// A count table asked for in o that ctx could not have (its memory was not
// to be had) is said on standard error; the drawings go on without it.
void tell_missing_table(const DrawingOptions& o, DrawingContext& ctx);
