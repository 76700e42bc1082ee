#include "explore/views_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "params/picture_file.h"

namespace {

constexpr int kTries = 20;             // opens tried when other savers race this one
constexpr int kLockWaitMs = 5000;      // how long a save waits for another one to finish
constexpr int kLockPollMs = 5;         // and how often it looks
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, like any new file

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

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string mode_text(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// A hangup, Ctrl-C or a termination waits until the save is done, so that
// it never ends the program between a write and its check.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) {
            sigaddset(&set, sig);
        }
        pthread_sigmask(SIG_BLOCK, &set, &before_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t before_;
};

// An open file, closed when it goes.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The whole file from its start; error on failure.
bool read_all(int fd, const std::string& path, std::string& text, std::string& error) {
    char buf[65536];
    for (;;) {
        const ssize_t got = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read " + path + ": " + why(errno);
            return false;
        }
        if (got == 0) {
            return true;
        }
        text.append(buf, static_cast<std::size_t>(got));
        if (text.size() > kPictureFileBytesMax) {
            error = path + " is too long for a picture file, left alone";
            return false;
        }
    }
}

// The lock of the views file, which every saver takes: another one holds
// it only while it appends one table.
bool lock(int fd, const std::string& path, std::string& error) {
    for (int waited = 0;; waited += kLockPollMs) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            // A file system without locks: the append alone still keeps
            // every table whole.
            return true;
        }
        if (waited >= kLockWaitMs) {
            error = path + " is locked by another program";
            return false;
        }
        const timespec pause{0, kLockPollMs * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
}

// text written with one write at the end of fd (opened with O_APPEND). On
// failure the file is cut back to where it ended, as long as nothing came
// after the part written, and error says why.
bool append(int fd, std::string_view text, WriteFn write_fn, std::string& error) {
    ssize_t put = 0;
    do {
        put = write_fn(fd, text.data(), text.size());
    } while (put < 0 && errno == EINTR);
    const int e = put < 0 ? errno : ENOSPC;
    if (put == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0) {
        return true;
    }
    error = why(put == static_cast<ssize_t>(text.size()) ? errno : e);
    if (put > 0) {
        // The part written ends at the file's offset.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        struct stat st {};
        if (end >= put && ::fstat(fd, &st) == 0 && st.st_size == end &&
            ::ftruncate(fd, end - put) != 0) {
            error += " (and " + why(errno) + " cutting it back)";
        }
    }
    return false;
}

// The number that the table appended last by fd has in the file: its
// pictures up to the end of that write. Another program may have appended
// between this save's reading and its writing.
int number_of_last(int fd, const std::string& path, int expected, std::size_t read_size,
                   std::size_t added) {
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < 0 || static_cast<std::size_t>(end) == read_size + added) {
        return expected;
    }
    std::string text, error;
    if (!read_all(fd, path, text, error)) {
        return expected;
    }
    text.resize(std::min(text.size(), static_cast<std::size_t>(end)));
    const PictureFile file = parse_picture_file(text, path);
    return file.error.empty() ? static_cast<int>(file.pictures.size()) : expected;
}

// The new views file, made whole before it gets its name: an unnamed file
// in the folder, linked in once written. false with error empty when the
// name was taken meanwhile, or the file system cannot do this (then
// made is false too).
bool make_whole(const std::string& path, std::string_view text, WriteFn write_fn, bool& made,
                std::string& error) {
    made = false;
    const std::string dir = dir_of(path);
    const Fd fd(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode));
    if (fd.get() < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == ENOENT || errno == EINVAL) {
            return false;
        }
        error = "cannot write in " + dir + ": " + why(errno);
        return false;
    }
    made = true;
    if (!append(fd.get(), text, write_fn, error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.get());
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno != EEXIST) {
            // No /proc to name the file by: it is written as the others are.
            made = errno != ENOENT;
            if (made) {
                error = "cannot write " + path + ": " + why(errno);
            }
        }
        return false;
    }
    return true;
}

void sync_dir(const std::string& path) {
    // The new name lasts once the directory is on the disk too.
    if (const int dir = ::open(dir_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// What stands at path, followed through links, in st: a regular file, or
// why it is left alone. exists false when there is nothing.
bool look(const std::string& path, struct stat& st, bool& exists, std::string& error) {
    exists = ::stat(path.c_str(), &st) == 0;
    for (int i = 0; !exists && i < kTries; ++i) {
        // Nothing there, but something by that name: a link that leads
        // nowhere, or a file another writer made between the two looks.
        struct stat lst {};
        if (errno != ENOENT || ::lstat(path.c_str(), &lst) != 0 || S_ISLNK(lst.st_mode)) {
            break;
        }
        exists = ::stat(path.c_str(), &st) == 0;
    }
    if (!exists) {
        const int e = errno;
        struct stat lst {};
        if (e == ENOENT && ::lstat(path.c_str(), &lst) == 0) {
            error = "cannot follow " + path + ": " + why(e);
            return false;
        }
        if (e != ENOENT) {
            error = "cannot open " + path + ": " + why(e);
            return false;
        }
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file, left alone";
        return false;
    }
    return true;
}

std::string write_protected(const std::string& path, mode_t mode) {
    return "not saved: " + path + " is write-protected (mode " + mode_text(mode) + "), left alone";
}

// Whether the file read as old is still being written: a program that
// appends without the lock may have been halfway through its write, and
// the half it had written does not read as a picture. Looked at again a
// moment later, such a file has changed.
bool still_changing(int fd, const std::string& path, const std::string& old) {
    const timespec pause{0, kLockPollMs * 1000000L};
    ::nanosleep(&pause, nullptr);
    std::string now, error;
    return read_all(fd, path, now, error) && now != old;
}

// One try at the save; retry when another saver made or replaced the file
// meanwhile. made_empty: this save made the file empty, on a file system
// without unnamed files, and takes it away again if it cannot fill it.
std::string try_save(const std::string& path, const PictureParams& v, std::string_view comment,
                     WriteFn write_fn, bool& made_empty, bool& retry) {
    retry = false;
    bool exists = false;
    struct stat st {};
    std::string error;
    if (!look(path, st, exists, error)) {
        return "not saved: " + error;
    }
    if (!exists) {
        const ViewsText t = views_text_with("", path, v, comment);
        if (!t.error.empty()) {
            return "not saved: " + t.error;
        }
        bool made = false;
        if (make_whole(path, t.text, write_fn, made, error)) {
            sync_dir(path);
            return "saved view 1 to " + path;
        }
        if (!error.empty()) {
            return "not saved: " + error;
        }
        if (!made) {
            const int fd =
                ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
            if (fd < 0 && errno != EEXIST) {
                return "not saved: cannot write in " + dir_of(path) + ": " + why(errno);
            }
            if (fd >= 0) {
                made_empty = true;
                ::close(fd);
            }
        }
        retry = true;
        return {};
    }
    // O_NONBLOCK: should a FIFO have taken the file's place since it was
    // looked at, the open does not wait for a writer.
    const Fd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            retry = true;
            return {};
        }
        if (errno == EACCES && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return write_protected(path, st.st_mode);
        }
        return "not saved: cannot write " + path + ": " + why(errno);
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return "not saved: " + path + " is not a regular file, left alone";
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        // Root may write it, but its owner protected it.
        return write_protected(path, st.st_mode);
    }
    if (!lock(fd.get(), path, error)) {
        return "not saved: " + error;
    }
    // Still the file of that name? Another saver may have taken away the
    // empty one it made, or a program replaced it.
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
        retry = true;
        return {};
    }
    std::string old;
    if (!read_all(fd.get(), path, old, error)) {
        return "not saved: " + error;
    }
    const ViewsText t = views_text_with(old, path, v, comment);
    if (!t.error.empty()) {
        if (still_changing(fd.get(), path, old)) {
            retry = true;
            return {};
        }
        return "not saved: " + t.error;
    }
    if (!append(fd.get(), t.text, write_fn, error)) {
        if (made_empty && old.empty()) {
            ::unlink(path.c_str());
        }
        return "not saved: cannot write " + path + ": " + error;
    }
    if (made_empty) {
        sync_dir(path);
    }
    const int n = number_of_last(fd.get(), path, t.number, old.size(), t.text.size());
    return "saved view " + std::to_string(n) + " to " + path;
}

}  // namespace

ViewsText views_text_with(std::string_view old, std::string_view name, const PictureParams& v,
                          std::string_view comment) {
    ViewsText out;
    int count = 0;
    if (!blank(old)) {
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
    std::string text;
    if (blank(old)) {
        text =
            "# Views saved by cubic3d --explore: a picture file for cubic3d --pictures FILE\n"
            "# and cubic3d-render --pictures FILE --picture N.\n";
    } else if (old.back() != '\n') {
        text += '\n';
    }
    text += '\n';
    text += picture_table_text(v, comment);
    // What is written must read back: every picture as it was and v last.
    const std::string whole = std::string(old) + text;
    const PictureFile back = parse_picture_file(whole, name);
    if (!back.error.empty() || back.pictures.size() != static_cast<std::size_t>(count + 1) ||
        !(back.pictures.back() == v)) {
        out.error = "the view does not read back as a picture (" + back.error + ")";
        return out;
    }
    if (whole.size() > kPictureFileBytesMax) {
        out.error = std::string(name) + " would grow too long for a picture file";
        return out;
    }
    out.text = std::move(text);
    out.number = count + 1;
    return out;
}

std::string save_view(const std::string& path, const PictureParams& v, std::string_view comment,
                      WriteFn write_fn) {
    const EndingSignalsHeld held;
    bool made_empty = false;
    for (int i = 0; i < kTries; ++i) {
        bool retry = false;
        std::string said =
            try_save(path, v, comment, write_fn != nullptr ? write_fn : ::write, made_empty, retry);
        if (!retry) {
            return said;
        }
    }
    return "not saved: " + path + " keeps changing";
}
