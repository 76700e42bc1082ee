// A view as text, to be shared: the page's address carries it after its
// "#" and follows the view as it moves, and cubic3d --view takes it.
//
// The text is the keys of the view's [[picture]] table (picture_keys_text),
// one "key = value" a line, and may name the picture whose number the
// caption shows in a line "picture = N". A [[picture]] header may stand
// before the keys, and comments after them, so that a table of a views
// file will do as it is. In an address the lines are "key=value" joined by
// "&", the values percent-encoded:
//
//     picture=2&re_a=1.25&re_a_dir=-1&im_a=1.25&...&colour_step=1
#pragma once

#include <string>
#include <string_view>

#include "common/state.h"

// The view as an address's part after "#", picture the caption's number.
std::string view_address(const PictureParams& v, int picture);

// What a view's text gave: the view and the caption's number (0 where the
// text names none), or else why it is no view ("--view:LINE: what is
// wrong", as a picture file's faults are told).
struct SharedView {
    PictureParams view;
    int picture = 0;
    std::string error;
};

// The view of text: the lines of a table, or the address form, which is
// text of one line (a whole address, or its part after "#").
SharedView read_view(std::string_view text);
