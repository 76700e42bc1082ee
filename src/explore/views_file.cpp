#include "explore/views_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "params/picture_file.h"

namespace {

std::string why(int e) {
    return std::strerror(e);
}

std::string dir_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file's text; exists false when there is none. error on anything else.
bool read_all(const std::string& path, std::string& text, bool& exists, std::string& error) {
    exists = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return true;
        }
        error = "cannot read " + path + ": " + why(errno);
        return false;
    }
    exists = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + " is not a regular file, left alone";
        return false;
    }
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read " + path + ": " + why(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(got));
        if (text.size() > kPictureFileBytesMax) {
            error = path + " is too long for a picture file, left alone";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool write_all(int fd, std::string_view text, WriteFn write_fn, std::string& error) {
    while (!text.empty()) {
        const ssize_t put = write_fn(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            error = why(put < 0 ? errno : ENOSPC);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// The mode a new file gets: 0666 less the umask.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Replace path (or create it) with text, whole or not at all.
std::string replace_file(const std::string& path, const std::string& text, mode_t mode,
                         WriteFn write_fn) {
    std::string temp = dir_of(path) + "/.cubic3d-views.XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return "cannot write in " + dir_of(path) + ": " + why(errno);
    }
    std::string error;
    if (!write_all(fd, text, write_fn, error) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        if (error.empty()) {
            error = why(errno);
        }
        ::close(fd);
        ::unlink(temp.c_str());
        return "cannot write " + path + ": " + error;
    }
    if (::close(fd) != 0) {
        error = why(errno);
        ::unlink(temp.c_str());
        return "cannot write " + path + ": " + error;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = why(errno);
        ::unlink(temp.c_str());
        return "cannot write " + path + ": " + error;
    }
    // The new name lasts once the directory is on the disk too.
    if (const int dir = ::open(dir_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace

ViewsText views_text_with(std::string_view old, std::string_view name, const PictureParams& v,
                          std::string_view comment) {
    ViewsText out;
    int count = 0;
    if (!old.empty()) {
        const PictureFile file = parse_picture_file(old, name);
        if (!file.error.empty()) {
            out.error =
                std::string(name) + " is not a picture file, left alone (" + file.error + ")";
            return out;
        }
        count = static_cast<int>(file.pictures.size());
    }
    if (count >= kPicturesMax) {
        out.error = std::string(name) + " holds " + std::to_string(kPicturesMax) +
                    " pictures, the most a picture file may";
        return out;
    }
    std::string text(old);
    if (text.empty()) {
        text =
            "# Views saved by cubic3d --explore: a picture file for cubic3d --pictures FILE\n"
            "# and cubic3d-render --pictures FILE --picture N.\n";
    } else if (text.back() != '\n') {
        text += '\n';
    }
    text += '\n';
    text += picture_table_text(v, comment);
    // What is written must read back: every picture as it was and v last.
    const PictureFile back = parse_picture_file(text, name);
    if (!back.error.empty() || back.pictures.size() != static_cast<std::size_t>(count + 1) ||
        !(back.pictures.back() == v)) {
        out.error = "the view does not read back as a picture (" + back.error + ")";
        return out;
    }
    out.text = std::move(text);
    out.number = count + 1;
    return out;
}

std::string save_view(const std::string& path, const PictureParams& v, std::string_view comment,
                      WriteFn write_fn) {
    // A symbolic link stays and its target gets the new text.
    std::string target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char real[PATH_MAX];
        if (::realpath(path.c_str(), real) == nullptr) {
            return "not saved: cannot follow " + path + ": " + why(errno);
        }
        target = real;
    }
    std::string old, error;
    bool exists = false;
    if (!read_all(target, old, exists, error)) {
        return "not saved: " + error;
    }
    const ViewsText t = views_text_with(old, path, v, comment);
    if (!t.error.empty()) {
        return "not saved: " + t.error;
    }
    mode_t mode = new_file_mode();
    if (struct stat st{}; exists && ::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    }
    error = replace_file(target, t.text, mode, write_fn != nullptr ? write_fn : ::write);
    if (!error.empty()) {
        return "not saved: " + error;
    }
    return "saved view " + std::to_string(t.number) + " to " + path;
}
