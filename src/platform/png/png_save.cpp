// Saving a file (the screen as a PNG, an animation) without harm to what
// stands at the path.
//
// - A device or a FIFO at the path (/dev/null, a pipe) is written in place.
// - A symbolic link is followed: the file it ends at is replaced, the link
//   stays as it is.
// - A regular file is replaced whole: the PNG goes to a temporary file
//   beside it, which takes the old file's mode (and owner, where the
//   process may set it) and is then renamed over it. A file that the user
//   could not write in place is refused first (replace_refusal).
// - A directory is refused.
// The file is written as an unnamed file in the target's folder
// (O_TMPFILE) where the file system has them, and only linked in once it
// is whole: a process that dies meanwhile, by any signal, SIGKILL too, or
// at a file-size limit, leaves nothing behind. A replaced file is linked to
// a temporary name and renamed over the old one at once, with the ending
// signals held. Elsewhere the file is written under a temporary name, which
// is short, so that any name that fits the file system will do for the
// target; while it exists, the signals that end a process remove it before
// they do (a handler of the program's own, as SDL's, is called instead: the
// save then ends and cleans up by itself).
//
// Numbered files (Print Screen) are linked to their final name, which
// fails rather than overwrite a file; so a death in the middle of writing
// never leaves a cut-off cubic3d-NNNN.png.
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png/png.h"
#include "platform/shown.h"

namespace {

constexpr int kFileMode = 0666;    // narrowed by the umask, like any new file
constexpr int kCreateTries = 100;  // temporary names tried before giving up
constexpr int kLinkHops = 40;      // symbolic links followed, as the kernel does
// The signals whose default ends the process, but for SIGKILL and SIGSTOP.
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGUSR1,
                            SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGXFSZ};
constexpr std::size_t kSignalCount = std::size(kSignals);

bool unnamed_files = true;  // file_save_unnamed

std::atomic<unsigned> temp_counter{0};  // temporary names of this process

// The temporary file that a signal removes. The handler may run on any
// thread (a process-directed signal goes to one that does not block it,
// such as a worker of the renderer), so the path is written while it is not
// armed and armed with a release that the handler's acquire pairs with.
char armed_path[8192];
std::atomic<int> armed{0};
struct sigaction previous_actions[kSignalCount];

std::string errno_text(const std::string& what, int e) {
    return what + ": " + std::strerror(e);
}

std::string dir_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

extern "C" void on_ending_signal(int sig, siginfo_t* info, void* context) {
    std::size_t i = 0;
    while (kSignals[i] != sig) {
        ++i;
    }
    const struct sigaction& before = previous_actions[i];
    if ((before.sa_flags & SA_SIGINFO) != 0) {
        before.sa_sigaction(sig, info, context);
        return;
    }
    if (before.sa_handler == SIG_IGN) {
        return;
    }
    if (before.sa_handler != SIG_DFL) {
        before.sa_handler(sig);
        return;
    }
    if (armed.load(std::memory_order_acquire) != 0) {
        unlink(armed_path);
    }
    // The signal's own default action ends the process once this handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
}

// The signals blocked in this thread for the life of the object.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : kSignals) {
            sigaddset(&set, sig);
        }
        pthread_sigmask(SIG_BLOCK, &set, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_;
};

// A temporary file beside the target, removed by a signal that ends the
// process while it exists. Made and dropped with the signals held.
struct TempFile {
    std::string path;
    int fd = -1;
};

void restore_signals() {
    for (std::size_t s = 0; s < kSignalCount; ++s) {
        sigaction(kSignals[s], &previous_actions[s], nullptr);
    }
}

bool make_temp(const std::string& dir, TempFile& temp, std::string& error) {
    const SignalsHeld held;
    // The handler is in place, and the name armed, before the file exists:
    // a signal that comes while it is made, on whichever thread, removes it
    // too. The actions before are read first, so that the handler never
    // sees them half written.
    for (std::size_t s = 0; s < kSignalCount; ++s) {
        sigaction(kSignals[s], nullptr, &previous_actions[s]);
    }
    struct sigaction remove {};
    remove.sa_sigaction = on_ending_signal;
    remove.sa_flags = SA_SIGINFO;
    sigemptyset(&remove.sa_mask);
    for (std::size_t s = 0; s < kSignalCount; ++s) {
        sigaction(kSignals[s], &remove, nullptr);
    }
    const std::string head = dir + (dir.back() == '/' ? "" : "/") + ".c3-";
    for (int i = 0; i < kCreateTries; ++i) {
        char tail[32];
        std::snprintf(tail, sizeof tail, "%x-%x", static_cast<unsigned>(getpid()), temp_counter++);
        const std::string path = head + tail;
        if (path.size() >= sizeof armed_path) {
            restore_signals();
            error = errno_text("cannot create a file in " + dir, ENAMETOOLONG);
            return false;
        }
        std::memcpy(armed_path, path.c_str(), path.size() + 1);
        armed.store(1, std::memory_order_release);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd < 0) {
            const int e = errno;
            armed.store(0, std::memory_order_release);
            if (e == EEXIST) {
                continue;
            }
            restore_signals();
            error = errno_text("cannot create a file in " + dir, e);
            return false;
        }
        temp.path = path;
        temp.fd = fd;
        return true;
    }
    restore_signals();
    error = "cannot create a temporary file in " + dir;
    return false;
}

// An unnamed file in dir, to be linked in once written; -1 with errno set
// where there is none. Unnamed files need a file system that has them and
// /proc, which names them for the link.
int make_unnamed(const std::string& dir) {
    if (!unnamed_files || access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kFileMode);
}

// Does this errno of make_unnamed mean that the temporary name must do?
bool no_unnamed_files(int e) {
    return e == EOPNOTSUPP || e == EISDIR || e == ENOENT || e == EINVAL;
}

// The unnamed file fd under name, unless name exists (then false with errno
// EEXIST).
bool link_unnamed(int fd, const std::string& name) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The unnamed file fd in place of target: linked to a free temporary name
// beside it, then renamed over it. Called with the signals held, so that
// the temporary name does not outlive the call.
bool replace_with_unnamed(int fd, const std::string& target, std::string& error) {
    const std::string dir = dir_of(target);
    const std::string head = dir + (dir.back() == '/' ? "" : "/") + ".c3-";
    for (int i = 0; i < kCreateTries; ++i) {
        char tail[32];
        std::snprintf(tail, sizeof tail, "%x-%x", static_cast<unsigned>(getpid()), temp_counter++);
        const std::string name = head + tail;
        if (!link_unnamed(fd, name)) {
            if (errno == EEXIST) {
                continue;
            }
            error = errno_text("cannot save " + target, errno);
            return false;
        }
        if (rename(name.c_str(), target.c_str()) != 0) {
            error = errno_text("cannot save " + target, errno);
            unlink(name.c_str());
            return false;
        }
        return true;
    }
    error = "cannot create a temporary file in " + dir;
    return false;
}

// The temporary file is gone (renamed, linked or removed): signals act as before.
void drop_temp(TempFile& temp, bool remove) {
    const SignalsHeld held;
    if (remove) {
        unlink(temp.path.c_str());
    }
    armed.store(0, std::memory_order_release);
    restore_signals();
    temp = TempFile{};
}

// Write with write to the open file fd, then close it; false with error set.
bool write_fd(int fd, const std::string& name, bool sync, const FileWriter& write,
              std::string& error) {
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        error = errno_text("cannot write " + name, errno);
        close(fd);
        return false;
    }
    std::string why;
    bool ok = write(f, why);
    if (ok && sync && fsync(fileno(f)) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(f) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        error = "cannot write " + name + ": " + why;
    }
    return ok;
}

// The path with the symbolic links of its last part followed to the file
// they end at (which need not exist yet); false with error set.
bool follow_links(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hop = 0; hop <= kLinkHops; ++hop) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            error = errno_text("cannot follow the link " + target, n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        target = link.front() == '/' ? link : dir_of(target) + "/" + link;
    }
    error = errno_text("cannot save " + path, ELOOP);
    return false;
}

// The new file gets the old one's owner and group, or its group alone, as
// far as this process may set them, and then its mode. What cannot be set
// is left as a new file has it.
void keep_owner_and_mode(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither: the new file keeps this process's owner and group.
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) {
        // The mode of a new file, then.
    }
}

// The temporary file under its final name, unless that name exists: true
// when it took the name; false with errno EEXIST when the name is taken,
// else another errno. Where the file system has no hard links, a rename
// that refuses to replace does the same.
bool take_name(const TempFile& temp, const std::string& name, bool& moved) {
    moved = false;
    if (link(temp.path.c_str(), name.c_str()) == 0) {
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) {
        return false;
    }
    if (renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
        return false;
    }
    moved = true;
    return true;
}

std::string mode_text(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

namespace {

// Where a name ends, its links followed: the file, if there is one, and
// its folder and name in it.
struct FileAt {
    bool exists = false, in_folder = false;
    struct stat file {};
    struct stat folder {};
    std::string name;
};

FileAt file_at(const std::string& path) {
    FileAt at;
    std::string target, error;
    if (!follow_links(path, target, error)) {
        target = path;
    }
    at.exists = stat(target.c_str(), &at.file) == 0;
    at.in_folder = stat(dir_of(target).c_str(), &at.folder) == 0;
    const std::size_t slash = target.rfind('/');
    at.name = slash == std::string::npos ? target : target.substr(slash + 1);
    return at;
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    const FileAt x = file_at(a), y = file_at(b);
    if (x.exists && y.exists) {
        return same_inode(x.file, y.file);
    }
    return x.in_folder && y.in_folder && same_inode(x.folder, y.folder) && x.name == y.name;
}

bool same_file_as(int fd, const std::string& path) {
    struct stat open_file {};
    const FileAt at = file_at(path);
    return fstat(fd, &open_file) == 0 && at.exists && same_inode(open_file, at.file);
}

void file_save_unnamed(bool allowed) {
    unnamed_files = allowed;
}

FileUser this_file_user() {
    FileUser user;
    user.uid = geteuid();
    user.gid = getegid();
    const int n = getgroups(0, nullptr);
    if (n > 0) {
        user.groups.resize(static_cast<std::size_t>(n));
        user.groups.resize(static_cast<std::size_t>(std::max(0, getgroups(n, user.groups.data()))));
    }
    return user;
}

std::string replace_refusal(const struct stat& file, const struct stat& dir, const FileUser& user) {
    const mode_t mode = file.st_mode;
    if (user.uid == 0) {
        if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return "write-protected, mode " + mode_text(mode);
        }
        return "";
    }
    bool in_group = file.st_gid == user.gid;
    for (const gid_t g : user.groups) {
        in_group = in_group || g == file.st_gid;
    }
    // The first class that fits decides, as the kernel checks permissions.
    const bool writable = file.st_uid == user.uid ? (mode & S_IWUSR) != 0
                          : in_group              ? (mode & S_IWGRP) != 0
                                                  : (mode & S_IWOTH) != 0;
    if (!writable) {
        return file.st_uid == user.uid
                   ? "write-protected, mode " + mode_text(mode)
                   : "another user's file, not writable for you, mode " + mode_text(mode);
    }
    if ((dir.st_mode & S_ISVTX) != 0 && file.st_uid != user.uid && dir.st_uid != user.uid) {
        return "another user's file, in a directory where only its owner may replace it";
    }
    return "";
}

bool png_save(const std::string& path, std::string& error) {
    return file_save(path, png_write, error);
}

bool file_save(const std::string& path, const FileWriter& write, std::string& error) {
    if (path.empty() || path.back() == '/') {
        error = "cannot save \"" + path + "\": not a file name";
        return false;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = errno_text("cannot write " + path, EISDIR);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or a FIFO: written in place, never replaced.
            const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                error = errno_text("cannot write " + path, errno);
                return false;
            }
            return write_fd(fd, path, false, write, error);
        }
    } else if (errno != ENOENT) {
        error = errno_text("cannot write " + path, errno);
        return false;
    }
    std::string target;
    if (!follow_links(path, target, error)) {
        return false;
    }
    struct stat old {};
    const bool replacing = stat(target.c_str(), &old) == 0;
    if (replacing && S_ISREG(old.st_mode)) {
        struct stat dir {};
        if (stat(dir_of(target).c_str(), &dir) != 0) {
            error = errno_text("cannot write " + path, errno);
            return false;
        }
        const std::string why = replace_refusal(old, dir, this_file_user());
        if (!why.empty()) {
            error = errno_text("cannot replace " + path, EACCES) + " (" + why + ")";
            return false;
        }
    }
    if (const int fd = make_unnamed(dir_of(target)); fd >= 0) {
        if (replacing) {
            keep_owner_and_mode(fd, old);
        }
        bool saved = write_fd(dup(fd), path, true, write, error);
        if (saved) {
            const SignalsHeld held;
            // Nothing there: the name is taken at once, unless another
            // process took it meanwhile.
            saved = !replacing && link_unnamed(fd, target);
            if (!saved && (replacing || errno == EEXIST)) {
                saved = replace_with_unnamed(fd, target, error);
            } else if (!saved) {
                error = errno_text("cannot save " + path, errno);
            }
        }
        close(fd);
        return saved;
    } else if (!no_unnamed_files(errno)) {
        error = errno_text("cannot create a file in " + dir_of(target), errno);
        return false;
    }
    TempFile temp;
    if (!make_temp(dir_of(target), temp, error)) {
        return false;
    }
    if (replacing) {
        keep_owner_and_mode(temp.fd, old);
    }
    const int fd = temp.fd;
    temp.fd = -1;
    if (!write_fd(fd, path, true, write, error)) {
        drop_temp(temp, true);
        return false;
    }
    const SignalsHeld held;
    const bool renamed = rename(temp.path.c_str(), target.c_str()) == 0;
    if (!renamed) {
        error = errno_text("cannot save " + path, errno);
    }
    drop_temp(temp, !renamed);
    return renamed;
}

bool png_save_next(const std::string& dir, const std::string& prefix, std::string& saved,
                   std::string& error) {
    const std::string where = dir.empty() ? "." : dir;
    const std::string head = where + (where.back() == '/' ? "" : "/") + prefix;
    if (const int fd = make_unnamed(where); fd >= 0) {
        bool ok = write_fd(dup(fd), head + "-NNNN.png", true, png_write, error);
        for (unsigned n = 1; ok && n <= kScreenNumberMax; ++n) {
            const std::string name = numbered_name(head, n);
            // A name that exists, or that another process takes first, is
            // passed over, never overwritten.
            if (link_unnamed(fd, name)) {
                close(fd);
                saved = name;
                return true;
            }
            if (errno != EEXIST) {
                error = errno_text("cannot save " + name, errno);
                ok = false;
            }
        }
        close(fd);
        if (ok) {
            error = "no free name " + head + "-NNNN.png left in " + where;
        }
        return false;
    } else if (!no_unnamed_files(errno)) {
        error = errno_text("cannot create a file in " + where, errno);
        return false;
    }
    TempFile temp;
    if (!make_temp(where, temp, error)) {
        return false;
    }
    const int fd = temp.fd;
    temp.fd = -1;
    if (!write_fd(fd, head + "-NNNN.png", true, png_write, error)) {
        drop_temp(temp, true);
        return false;
    }
    for (unsigned n = 1; n <= kScreenNumberMax; ++n) {
        const std::string name = numbered_name(head, n);
        // Taking the name fails where it exists, or another process takes
        // it first: that name is passed over, never overwritten.
        bool moved = false;
        if (take_name(temp, name, moved)) {
            drop_temp(temp, !moved);
            saved = name;
            return true;
        }
        if (errno != EEXIST) {
            error = errno_text("cannot save " + name, errno);
            drop_temp(temp, true);
            return false;
        }
    }
    drop_temp(temp, true);
    error = "no free name " + head + "-NNNN.png left in " + where;
    return false;
}
