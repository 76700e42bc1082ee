// The frames of a flight on the command line: the names of numbered PNG
// files (frames/%05d.png), the range A-B of frames to draw, and the line
// that shows how far a long run has come.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A file name with one number field: the text before it, the field's
// width (0: as wide as the number) and whether it is padded with zeros,
// and the text after it. "%%" stands for "%" outside the field.
struct FramePattern {
    std::string before, after;
    int width = 0;
    bool zeros = false;
};

// The pattern of text, which must hold exactly one field %d, %Nd or %0Nd
// (N from 1 to 9); otherwise why not, in error.
std::optional<FramePattern> frame_pattern(std::string_view text, std::string& error);

// The name of frame n.
std::string frame_name(const FramePattern& p, int n);

// Does the output of a flight name one GIF (it ends in ".gif", in any
// letter case), rather than a pattern for numbered PNG files?
bool names_a_gif(std::string_view name);

// The picture or video format that name's ending asks for, in lower case
// ("jpg" for "bild.JPG"), or empty where it asks for none known (a name
// without an ending, "bild.txt"): the tool writes PNG and GIF only, and
// refuses a name that asks for another format rather than write a PNG
// under it.
std::string asked_format(std::string_view name);

// Frames first ... last, both counted from 0.
struct FrameRange {
    int first = 0, last = 0;
};

// "A-B" as a range, or why not (not two numbers, B before A).
std::optional<FrameRange> frame_range(std::string_view text, std::string& error);

// The progress line of a run: "frame 12 of 240" (or "slice ..."), with the
// time left at the pace so far once something is done ("1:05 left"), in
// minutes and seconds, hours where it takes them.
std::string progress_text(std::string_view unit, long done, long all, double seconds);
