// The status strip of explore mode: the view's numbers as a picture file
// writes them, the sample under the pointer and the last message, or the
// key help in place of the numbers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "explore/readout.h"
#include "explore/session.h"

constexpr int kStatusLines = 4;  // lines of the strip

// The view's numbers, two lines of at most 80 characters for the usual
// values (the caption of the picture says which picture it came from).
std::vector<std::string> view_lines(const PictureParams& v);
// The sample under the pointer, or empty where no point is shown.
std::string pointer_line(const std::optional<PointSample>& s);
// The kStatusLines lines of the strip.
std::vector<std::string> status_lines(const Explore& e, const std::optional<PointSample>& s);
