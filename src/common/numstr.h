// NUMSTR(r, w, d): the real r in plain decimal notation with d decimals,
// rounded to the nearest multiple of 10^-d (an exact half away from zero),
// with blanks in front up to w characters; a longer text is never cut.
#pragma once

#include <string>

std::string NUMSTR(double r, int w, int d);
