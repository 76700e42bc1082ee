// Picture files: pictures of one's own for the picture cycle and the render
// tool, in TOML, one [[picture]] table a picture with the parameters of the
// preset table as keys (docs/pictures.md describes the format).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/consts.h"
#include "common/state.h"
#include "common/width.h"

constexpr int kPicturesMax = 999;                      // pictures in one file at most
constexpr std::size_t kPictureFileBytesMax = 4 << 20;  // a longer file is refused unread

// What reading a picture file gave: its pictures in the file's order, or
// else why it was refused.
struct PictureFile {
    std::vector<PictureParams> pictures;
    // Empty when the file was read; otherwise every error of the file, one
    // line each, "FILE:LINE: what is wrong", in the order of the file: up to
    // 20 of them and then "FILE: and N more", the lines joined by newlines
    // with none at the end. A fault of the TOML syntax ends the reading and
    // is the last line; a file that cannot be read gets one line,
    // "FILE: ...". Names and keys are printed as echo_name and echo_value
    // give them.
    std::string error;
};

// The pictures of text, a picture file called name in the messages. Every
// picture is accepted only when it stays inside the range of its width at
// every cube size (picture_range_fault); the slice patterns are kept as written, but with
// every character outside ASCII as "*", which is what it normalises to.
PictureFile parse_picture_file(std::string_view text, std::string_view name);

// The pictures of the file at PATH, named by PATH in the messages.
PictureFile read_picture_file(const std::string& path);

// kPictures as a picture file, every key with a comment; read back, it gives
// the same parameters.
std::string picture_file_text(std::span<const PictureParams> pictures);

// One picture as a [[picture]] table, a comment for every key, with
// comment after the table's header.
std::string picture_table_text(const PictureParams& p, std::string_view comment);

// The keys of one picture as the lines of a [[picture]] table, without the
// header and comments: every required key, and an optional one where it
// differs from its value when missing. Read back under a [[picture]]
// header, it gives the same parameters.
std::string picture_keys_text(const PictureParams& p);

// The shortest text that reads back as R, in TOML's form of a float (with
// a "." or an exponent).
std::string toml_number(double r);

// The shortest TOML value that a picture file of width bits reads back as
// v units: a float where one does, else a decimal string ("0.7" for 2867
// at 16 bits; at 64 bits "0.7" for the units of the double 0.7, and
// "\"0.7\"" for those of the decimal 0.7).
std::string units_toml(std::int64_t v, int bits);

// Where a picture leaves the range of its width: on which axis, with how
// many samples a side, and the value there (in units of the width).
struct RangeFault {
    enum class Axis { ReA, ImA, ReB, ImBTwiceReB, ImB } axis;
    int samples;
    Int128 value;
    int bits;  // the width
};

// The smallest cube size from 1 to most (PMAX, or a poster's edge) samples
// a side at which a sample of P lies outside the range of its width: on
// an axis its begin plus direction times (samples - 1) steps, and with
// im_b_twice_re_b also twice its Re b. P's start values and edge must fit
// themselves.
std::optional<RangeFault> picture_range_fault(const PictureParams& p, int most = PMAX);

// The key of a parameter ("re_a", "im_a", "re_b", "im_b"), and the
// parameter of a key.
std::string_view param_key(Param p);
std::optional<Param> param_of_name(std::string_view name);
// The value of the key axes: three distinct keys of parameters, for x, y
// and z, separated by blanks (spaces or tabs); or none and why not ("re_a
// is there twice").
struct AxesText {
    std::optional<PictureAxes> axes;
    std::string fault;
};
AxesText axes_of_text(std::string_view text);
// The value of the key axes for a: "re_a im_a re_b" by default.
std::string axes_text(const PictureAxes& a);
