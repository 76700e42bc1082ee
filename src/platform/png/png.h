// PNG export of the screen: colour type 3 (indexed), the pixel values are
// the colour indices 0 ... 15 and the palette is the colours they show, each
// 0 ... 63 component widened to 8 bits as (v << 2) | (v >> 4). Called by the
// render tool and by the Print Screen key, with graphics open.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen.h"

// Write the current screen to an open stream; false with error set on failure.
bool png_write(std::FILE* f, std::string& error);
// Write w x h colour indices with their n colours (1 ... 256; 0 ... 63
// components, widened as the screen's) to an open stream, at 4 bits a
// pixel up to 16 colours and at 8 beyond; false with error set on failure.
bool png_write_image(std::FILE* f, const std::uint8_t* pix, int w, int h, const Rgb* colours, int n,
                     std::string& error);
// Write the current screen to path (png_save.cpp): a device or FIFO there is
// written in place; a symbolic link is followed; a regular file is replaced
// atomically (an unnamed file in its folder, or a temporary file beside it,
// with the old file's mode and owner, then a rename); nothing half-written
// is left, also when a signal or a file-size limit ends the process
// meanwhile. A directory is refused, and so is a regular file that
// replace_refusal refuses (EACCES).
bool png_save(const std::string& path, std::string& error);

// Who replaces a file: the process's effective user, group and groups.
struct FileUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};
FileUser this_file_user();

// Why user may not replace the regular file `file` in the directory `dir`,
// or "" where it may. A rename replaces a file whatever its mode, so this
// asks what writing it in place would: as for cp or the shell's >, a normal
// user needs write permission on the file by its mode bits (owner, group or
// others), and in a sticky directory (/tmp) must own the file or the
// directory. The super-user may replace any file that anyone may write,
// other users' too, but not one that nobody may write (0444): its owner
// protected it.
std::string replace_refusal(const struct stat& file, const struct stat& dir, const FileUser& user);
// What writes a file's content to an open stream; false with the reason set.
using FileWriter = std::function<bool(std::FILE*, std::string&)>;
// Saves what write writes at path as png_save saves the screen: replaced
// whole or not at all, and nothing half-written left behind.
bool file_save(const std::string& path, const FileWriter& write, std::string& error);
// Do the names a and b end at one file, their symbolic links followed: one
// file by its inode (hard links too), or where one does not exist yet,
// one name in one folder?
bool same_file(const std::string& a, const std::string& b);
// Is the open file fd (standard output, say) the file that path ends at?
bool same_file_as(int fd, const std::string& path);
// Whether the saves may write unnamed files (O_TMPFILE), as they do where
// the file system has them; the tests turn it off to try the temporary
// names that other file systems get.
void file_save_unnamed(bool allowed);
// Save under the next free name prefix-0001.png, prefix-0002.png, ... in dir,
// never overwriting a file, and never showing a file under such a name
// before it is whole; the name used goes to saved.
bool png_save_next(const std::string& dir, const std::string& prefix, std::string& saved,
                   std::string& error);
