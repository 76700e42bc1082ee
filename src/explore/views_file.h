// Saving a view: the views file is a picture file, cubic3d-views.toml in
// the current directory, and each S appends the view to it as one more
// [[picture]] table. The file is replaced whole by a new one with the table
// added (a temporary file beside it, then a rename), so it either holds the
// new table or stays as it was; a file that is not a picture file is never
// touched.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/state.h"

constexpr std::string_view kViewsFile = "cubic3d-views.toml";

// The views file's text with v added as its last table, whose header
// carries comment; the old text old stays as it is, byte for byte. name is
// the file's name in the message. On error (old is not a picture file, or
// holds as many pictures as a file may) the text is empty and error says why.
struct ViewsText {
    std::string text;
    int number = 0;  // v's picture number in the new file
    std::string error;
};
ViewsText views_text_with(std::string_view old, std::string_view name, const PictureParams& v,
                          std::string_view comment);

// How the file's bytes are written; the tests give one that fails as a full
// disk does.
using WriteFn = ssize_t (*)(int fd, const void* data, std::size_t bytes);

// Append v to the views file at path. The result is the status line's
// message: "saved view N to PATH", or "not saved: " and why.
std::string save_view(const std::string& path, const PictureParams& v, std::string_view comment,
                      WriteFn write_fn = nullptr);
