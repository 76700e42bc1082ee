// PNG export of the screen: colour type 3 (indexed), the pixel values are
// the colour indices 0 ... 15 and the palette is the colours they show, each
// 0 ... 63 component widened to 8 bits as (v << 2) | (v >> 4). Called by the
// render tool and by the Print Screen key, with graphics open.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Write the current screen to an open stream; false with error set on failure.
bool png_write(std::FILE* f, std::string& error);
// Write the current screen to path (png_save.cpp): a device or FIFO there is
// written in place; a symbolic link is followed; a regular file is replaced
// atomically (a temporary file beside it, with the old file's mode and
// owner, then a rename); nothing half-written is left, also when SIGINT,
// SIGTERM or SIGHUP end the process meanwhile. A directory is refused.
bool png_save(const std::string& path, std::string& error);
// What writes a file's content to an open stream; false with the reason set.
using FileWriter = std::function<bool(std::FILE*, std::string&)>;
// Saves what write writes at path as png_save saves the screen: replaced
// whole or not at all, and nothing half-written left behind.
bool file_save(const std::string& path, const FileWriter& write, std::string& error);
// Save under the next free name prefix-0001.png, prefix-0002.png, ... in dir,
// never overwriting a file, and never showing a file under such a name
// before it is whole; the name used goes to saved.
bool png_save_next(const std::string& dir, const std::string& prefix, std::string& saved,
                   std::string& error);
