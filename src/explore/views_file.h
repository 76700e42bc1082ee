// Saving a view: the views file is a picture file, cubic3d-views.toml in
// the current directory, and each S appends the view to it as one more
// [[picture]] table. The table is appended in place with one write, under
// a lock that every saver takes, and cut back if the write fails, so the
// file either holds the new table whole or stays as it was, and two windows
// saving at once, or a script appending tables of its own, lose nothing; a
// hard link, the owner and the mode stay as they were. A new file is
// written whole before it gets its name. Anything but a regular picture
// file (a FIFO, a device, a write-protected file) is never touched.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/state.h"

constexpr std::string_view kViewsFile = "cubic3d-views.toml";

// What to append to the views file's text old to add v as its last table,
// whose header carries comment (with old empty or blank, the head of a new
// file too); old stays as it is, byte for byte. name is the file's name in
// the message. On error (old is not a picture file, or holds as many
// pictures as a file may) the text is empty and error says why.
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
// message: "saved view N to PATH" once the table is on the disk, or
// "not saved: " and why. A hangup or Ctrl-C meanwhile ends the program
// only once the save is done.
std::string save_view(const std::string& path, const PictureParams& v, std::string_view comment,
                      WriteFn write_fn = nullptr);
