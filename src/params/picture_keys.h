// The keys of a picture file, one row each: the reader takes them by it,
// --list-pictures writes them by it, and the tables of docs/pictures.md and
// of the manual page cubic3d-pictures(5) are checked against it
// (tests/params/picture_keys_test.cpp).
//
// A new key is one row here, with its field in PictureParams (one of the
// six member kinds), plus the code that draws by it; the test then prints
// the rows the two documents must carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/orbit_rule.h"
#include "common/state.h"

// What a key holds, and so which values it takes (picture_file.cpp says
// which in its messages).
enum class PictureKeyKind {
    Fixed,
    Edge,
    Direction,
    IterMax,
    IterMin,
    ColourStep,
    Flag,
    Pattern,
    Precision,
    Orbit,       // the rule's word
    OrbitFromB,  // true: the rule "b"; an older spelling of orbit, read but not written
    Axes         // the parameters along x, y and z
};

struct PictureKey {
    std::string_view key;
    PictureKeyKind kind;
    bool required;
    // Where the value goes: one of the seven, by kind (Fixed and Edge: real;
    // IterMax and IterMin: count; Flag: flag; Pattern: text; Orbit and
    // OrbitFromB: rule; Axes: axes; the others: whole).
    Units PictureParams::*real = nullptr;
    std::int16_t PictureParams::*whole = nullptr;
    std::int32_t PictureParams::*count = nullptr;
    bool PictureParams::*flag = nullptr;
    std::string PictureParams::*text = nullptr;
    OrbitRule PictureParams::*rule = nullptr;
    PictureAxes PictureParams::*axes = nullptr;  // of the kind Axes
    // Written into a picture file only where it differs from its value
    // when missing, so that the files of pictures that do not use it stay
    // as they were.
    bool only_where_set = false;
    std::string_view comment;  // beside the key in --list-pictures, ASCII
    // For the documents: what the key sets and the values it takes, in
    // Markdown (`code` in back quotes).
    std::string_view sets;
    std::string_view allowed;
};

// clang-format off
inline constexpr PictureKey kPictureKeys[] = {
    {.key = "re_a", .kind = PictureKeyKind::Fixed, .required = true,
     .real = &PictureParams::XBEG_R,
     .comment = "Re a at the first sample of the x axis, -8 to below 8",
     .sets = "Re a at the first sample of the x axis",
     .allowed = "−8 ≤ value < 8 (a string: 32 and 64 bits)"},
    {.key = "re_a_dir", .kind = PictureKeyKind::Direction, .required = true,
     .whole = &PictureParams::XDIR,
     .comment = "1: Re a grows along x, -1: it falls",
     .sets = "1: Re a grows along x; −1: it falls",
     .allowed = "1 or −1"},
    {.key = "im_a", .kind = PictureKeyKind::Fixed, .required = true,
     .real = &PictureParams::YBEG_R,
     .comment = "Im a at the first sample of the y axis, -8 to below 8",
     .sets = "Im a at the first sample of the y axis",
     .allowed = "−8 ≤ value < 8 (a string: 32 and 64 bits)"},
    {.key = "im_a_dir", .kind = PictureKeyKind::Direction, .required = true,
     .whole = &PictureParams::YDIR,
     .comment = "1: Im a grows along y, -1: it falls",
     .sets = "1: Im a grows along y; −1: it falls",
     .allowed = "1 or −1"},
    {.key = "re_b", .kind = PictureKeyKind::Fixed, .required = true,
     .real = &PictureParams::ZBEG_R,
     .comment = "Re b in the bottom slice (z axis)",
     .sets = "Re b in the bottom slice (the z axis, unless `axes` puts it elsewhere)",
     .allowed = "−8 ≤ value < 8 (a string: 32 and 64 bits)"},
    {.key = "re_b_dir", .kind = PictureKeyKind::Direction, .required = true,
     .whole = &PictureParams::ZDIR,
     .comment = "1: Re b grows upward, -1: it falls",
     .sets = "1: Re b grows upward; −1: it falls",
     .allowed = "1 or −1"},
    {.key = "im_b", .kind = PictureKeyKind::Fixed, .required = true,
     .real = &PictureParams::TBEG_R,
     .comment = "Im b, the same in every slice",
     .sets = "Im b, the same in every slice (unless `axes` puts it on an axis)",
     .allowed = "−8 ≤ value < 8 (a string: 32 and 64 bits)"},
    {.key = "edge", .kind = PictureKeyKind::Edge, .required = true,
     .real = &PictureParams::LEN_R,
     .comment = "edge of the cube in a and b, on all 3 axes",
     .sets = "the edge of the cube, the same on all three axes",
     .allowed = "0 < value < 8 (a string: 32 and 64 bits)"},
    {.key = "iter_max", .kind = PictureKeyKind::IterMax, .required = true,
     .count = &PictureParams::ITERMAX,
     .comment = "orbit steps at most (1 to 32767; 1000000 at 32, 64 bits)",
     .sets = "the most orbit steps per sample",
     .allowed = "1 to 32767; at 32 and 64 bits 1 to 1000000"},
    {.key = "iter_min", .kind = PictureKeyKind::IterMin, .required = true,
     .count = &PictureParams::ITERMIN,
     .comment = "fewest steps of a plotted escape (0 to iter_max)",
     .sets = "the fewest steps of an escape that is plotted",
     .allowed = "0 to `iter_max`"},
    {.key = "filled", .kind = PictureKeyKind::Flag, .required = true,
     .flag = &PictureParams::FILLED,
     .comment = "plot the samples that never escape",
     .sets = "plot the samples that never escape too",
     .allowed = "`true` or `false`"},
    {.key = "colour_step", .kind = PictureKeyKind::ColourStep, .required = true,
     .whole = &PictureParams::COLSTEP,
     .comment = "escape counts per colour; 4 colours cycle",
     .sets = "escape counts per colour",
     .allowed = "1 to 32767"},
    {.key = "slices", .kind = PictureKeyKind::Pattern, .required = false,
     .text = &PictureParams::SLICES,
     .comment = "from the bottom up, \"*\" draws a slice, \"-\" skips it",
     .sets = "the slice pattern (optional, default `\"\"`: every slice)",
     .allowed = "at most 255 characters"},
    {.key = "im_b_twice_re_b", .kind = PictureKeyKind::Flag, .required = false,
     .flag = &PictureParams::im_b_twice_re_b,
     .comment = "Im b is twice Re b in every slice",
     .sets = "Im b is twice Re b in every slice, as in picture 3 (optional, default `false`)",
     .allowed = "`true` or `false`; `true` only where Im b is fixed"},
    {.key = "orbit", .kind = PictureKeyKind::Orbit, .required = false,
     .rule = &PictureParams::orbit,
     .comment = "where the orbit starts: -a, b, +a, or both -a and +a",
     .sets = "where the orbit starts: `\"minus_a\"` at −a, `\"b\"` at b (as in picture 7), "
             "`\"plus_a\"` at +a; `\"both\"` takes the smaller of the counts from −a and from "
             "+a (optional, default `\"minus_a\"`)",
     .allowed = "`\"minus_a\"`, `\"b\"`, `\"plus_a\"` or `\"both\"`"},
    {.key = "orbit_from_b", .kind = PictureKeyKind::OrbitFromB, .required = false,
     .rule = &PictureParams::orbit,
     .comment = "true: the orbit starts from b, as orbit = \"b\"",
     .sets = "`true` is `orbit = \"b\"`, an older spelling, read but never written (optional, "
             "default `false`)",
     .allowed = "`true` or `false`; with `orbit` too, `true` only with `\"b\"`, `false` only "
                "without"},
    {.key = "precision", .kind = PictureKeyKind::Precision, .required = false,
     .whole = &PictureParams::precision,
     .comment = "bits of the arithmetic: 16, 32 or 64",
     .sets = "the width of the arithmetic in bits (optional, default 16)",
     .allowed = "16, 32 or 64"},
    {.key = "axes", .kind = PictureKeyKind::Axes, .required = false,
     .axes = &PictureParams::axes, .only_where_set = true,
     .comment = "the parameters along x, y, z; the 4th is fixed",
     .sets = "the parameters along x, y and z (the slices); the fourth stays at its start value "
             "(optional, default `\"re_a im_a re_b\"`)",
     .allowed = "three of `re_a`, `im_a`, `re_b` and `im_b`, none twice, separated by blanks"},
    {.key = "im_b_dir", .kind = PictureKeyKind::Direction, .required = false,
     .whole = &PictureParams::im_b_dir, .only_where_set = true,
     .comment = "1: Im b grows along its axis, -1: it falls",
     .sets = "1: Im b grows along its axis, where `axes` puts it on one; −1: it falls "
             "(optional, default 1)",
     .allowed = "1 or −1"},
};
// clang-format on

// The TOML type a key of this kind is written as, in words ("number",
// "integer", "boolean", "string").
constexpr std::string_view picture_key_type(PictureKeyKind kind) {
    switch (kind) {
        case PictureKeyKind::Fixed:
        case PictureKeyKind::Edge:
            return "number or string";
        case PictureKeyKind::Flag:
        case PictureKeyKind::OrbitFromB:
            return "boolean";
        case PictureKeyKind::Pattern:
        case PictureKeyKind::Orbit:
        case PictureKeyKind::Axes:
            return "string";
        case PictureKeyKind::Direction:
        case PictureKeyKind::IterMax:
        case PictureKeyKind::IterMin:
        case PictureKeyKind::ColourStep:
        case PictureKeyKind::Precision:
            break;
    }
    return "integer";
}
