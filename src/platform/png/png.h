// PNG export of the screen: colour type 3 (indexed), the pixel values are
// the colour indices 0 ... 15 and the palette is the colours they show, each
// 0 ... 63 component widened to 8 bits as (v << 2) | (v >> 4). Called by the
// render tool and by the Print Screen key, with graphics open.
#pragma once

#include <cstdio>
#include <string>

// Write the current screen to an open stream; false with error set on failure.
bool png_write(std::FILE* f, std::string& error);
// Write the current screen to path, replacing an existing file atomically
// (a temporary file beside it, then a rename); nothing half-written is left.
bool png_save(const std::string& path, std::string& error);
// Save under the next free name prefix-0001.png, prefix-0002.png, ... in dir,
// never overwriting a file; the name used goes to saved.
bool png_save_next(const std::string& dir, const std::string& prefix, std::string& saved,
                   std::string& error);
