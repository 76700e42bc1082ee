// The status strip of explore mode: the view's numbers, the sample under
// the pointer and the last message, or the key help in place of them. Every
// line fits the strip of the 640-pixel screen, kStripColumns characters,
// whatever the numbers are; a number is shown with the decimals its unit
// needs (unit_text).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/orbit_rule.h"
#include "explore/readout.h"
#include "explore/session.h"

constexpr int kStatusLines = 4;    // lines of the strip
constexpr int kStripColumns = 79;  // characters the 640-pixel strip shows whole

// The view's numbers, two lines: each axis of the cube with its parameter
// from the first sample to the far end (so the direction shows: "Re a 1.25
// to -1.25" falls), then the fixed parameter, the escape band ("steps
// ITERMIN-ITERMAX"), the colour step and the two rules. At 32 and 64 bits,
// whose numbers have more digits: each axis at the middle of the cube to
// the decimals a tenth of the edge needs, and the edge where it fits, then
// the width and the same second line.
std::vector<std::string> view_lines(const PictureParams& v);
// The orbit rule as the strip's second line names it ("orbit from -a").
std::string_view orbit_text(OrbitRule rule);
// The sample of view v under the pointer, its escape count first, or empty
// where no point is shown.
std::string pointer_line(const std::optional<PointSample>& s, const PictureParams& v);
// The Julia panel's line: the counts of the orbits of -a and of +a of the
// panel's sample s by view v's rule, or what brings a sample.
std::string julia_line(const std::optional<PointSample>& s, const PictureParams& v);
// The pages of the key help: kStatusLines - 1 lines of it each, above the
// message line.
int explore_help_pages();
// The kStatusLines lines of the strip, and the Julia panel's line below
// them while the panel is open.
std::vector<std::string> status_lines(const Explore& e, const std::optional<PointSample>& s);
