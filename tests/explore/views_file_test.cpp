#include "explore/views_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "explore/view.h"
#include "params/getparams.h"
#include "params/picture_file.h"

namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, removed afterwards.
class ViewsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("c3views-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / kViewsFile).string();
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    std::string text() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void put(const std::string& t) const { std::ofstream(path_, std::ios::binary) << t; }
    // Nothing but the views file in the directory: no temporary left.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }
    fs::path dir_;
    std::string path_;
};

PictureParams moved() {
    return move_view(preset(2), ViewAxis::ImB, +1, true, 238).view;
}

// The first S makes a picture file; the next ones append, each keeping
// what the file held byte for byte; every view reads back as it was.
TEST_F(ViewsFile, AppendsWholeTablesThatReadBack) {
    EXPECT_EQ(save_view(path_, preset(1), "from Bild 1"), "saved view 1 to " + path_);
    const std::string first = text();
    EXPECT_EQ(save_view(path_, moved(), "from Bild 2"), "saved view 2 to " + path_);
    const std::string second = text();
    EXPECT_EQ(second.substr(0, first.size()), first);
    EXPECT_NE(second.find("[[picture]]  # from Bild 2"), std::string::npos);
    const PictureFile back = read_picture_file(path_);
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.pictures.size(), 2u);
    EXPECT_EQ(back.pictures[0], preset(1));
    EXPECT_EQ(back.pictures[1], moved());
    EXPECT_EQ(entries(), 1u);
    // A file written by hand, without a newline at its end, is kept too.
    std::string own = picture_file_text(std::vector<PictureParams>{preset(4)});
    own += "# my note";
    put(own);
    EXPECT_EQ(save_view(path_, moved(), "x"), "saved view 2 to " + path_);
    EXPECT_EQ(text().substr(0, own.size()), own);
}

// A file that is not a picture file, or a name that is no file, is never
// touched, and the message says so.
TEST_F(ViewsFile, LeavesAnythingButAPictureFileAlone) {
    for (const std::string& bad :
         {std::string("not = [toml"), std::string("[[picture]]\nre_a = 1\n"),
          std::string("\xff\xfe binary")}) {
        put(bad);
        const std::string m = save_view(path_, preset(1), "x");
        EXPECT_EQ(m.rfind("not saved: " + path_ + " is not a picture file, left alone", 0), 0u)
            << m;
        EXPECT_EQ(text(), bad);
        EXPECT_EQ(entries(), 1u);
    }
    fs::remove(path_);
    fs::create_directory(path_);
    const std::string m = save_view(path_, preset(1), "x");
    EXPECT_EQ(m.rfind("not saved: ", 0), 0u) << m;
    EXPECT_TRUE(fs::is_directory(path_));
}

// A directory that may not be written to: no views file can be made in
// it, but one that is there and may be written grows in place. As root,
// which may write anywhere, the save runs as nobody.
TEST_F(ViewsFile, ReportsAReadOnlyDirectory) {
    const std::string own = (dir_ / "own.toml").string();
    save_view(own, preset(1), "x");
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const std::string m = save_view(path_, moved(), "x");
    const std::string grown = save_view(own, moved(), "x");
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(m, "not saved: cannot write in " + dir_.string() + ": Permission denied");
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(grown, "saved view 2 to " + own);
    EXPECT_EQ(entries(), 1u);
}

// A full disk, through the seam for the file's writes: no disk is filled
// for the test. The file stays as it was and no temporary is left.
ssize_t disk_full(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
// Half the bytes go, then the disk is full.
ssize_t half_then_full(int fd, const void* data, std::size_t bytes) {
    static bool once = false;
    once = !once;
    if (once) {
        return ::write(fd, data, bytes / 2);
    }
    errno = ENOSPC;
    return -1;
}

TEST_F(ViewsFile, ReportsAFullDisk) {
    save_view(path_, preset(1), "x");
    const std::string before = text();
    for (const WriteFn fail : {&disk_full, &half_then_full}) {
        const std::string m = save_view(path_, moved(), "x", fail);
        EXPECT_EQ(m, "not saved: cannot write " + path_ + ": No space left on device");
        EXPECT_EQ(text(), before);
        EXPECT_EQ(entries(), 1u);
    }
}

// The file keeps its mode; a symbolic link stays one and its target grows.
TEST_F(ViewsFile, KeepsModeAndLinks) {
    const std::string target = (dir_ / "mine.toml").string();
    { std::ofstream(target) << picture_file_text(std::vector<PictureParams>{preset(3)}); }
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("mine.toml", path_);
    EXPECT_EQ(save_view(path_, preset(1), "x"), "saved view 2 to " + path_);
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(read_picture_file(target).pictures.size(), 2u);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// What save_view says when run in a child process, which is given seconds
// to say it; "hung" if it does not.
std::string save_in_child(const std::function<std::string()>& save, int seconds = 5) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        return "no pipe";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        const std::string m = save();
        const ssize_t put = ::write(pipe_fds[1], m.data(), m.size());
        ::_exit(put == static_cast<ssize_t>(m.size()) ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    std::string said;
    pollfd p{pipe_fds[0], POLLIN, 0};
    bool hung = false;
    for (;;) {
        if (::poll(&p, 1, seconds * 1000) != 1) {
            hung = true;
            break;
        }
        char buf[512];
        const ssize_t got = ::read(pipe_fds[0], buf, sizeof buf);
        if (got <= 0) {
            break;
        }
        said.append(buf, static_cast<std::size_t>(got));
    }
    ::close(pipe_fds[0]);
    if (hung) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return hung ? "hung" : said;
}

// A FIFO, or a link to one, is refused at once: S never waits for a
// writer at its other end. So is a device.
TEST_F(ViewsFile, RefusesAFifoWithoutWaiting) {
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& at : {fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(at);
        for (const bool link : {false, true}) {
            fs::remove(path_);
            if (link) {
                fs::create_symlink(at, path_);
            }
            const std::string name = link ? path_ : at;
            const std::string m = save_in_child([&] { return save_view(name, preset(1), "x"); });
            EXPECT_EQ(m, "not saved: " + name + " is not a regular file, left alone");
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(path_));
}

// Two windows in one folder pressing S 40 times together (as fast as a
// key repeats), and a script appending 150 tables of its own meanwhile: every view and every table
// is in the file, and each save was told the number its view has there.
TEST_F(ViewsFile, WritersThatMeetLoseNothing) {
    constexpr int kSaves = 40, kScript = 150;
    const auto view = [](int saver, int i) {
        PictureParams p = preset(1);
        p.ITERMAX = static_cast<std::int16_t>(1000 * saver + i + 20);
        return p;
    };
    std::vector<pid_t> pids;
    std::vector<int> reads;
    for (int saver = 1; saver <= 3; ++saver) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            std::string said;
            if (saver < 3) {
                // At a key's pace: a window that saved goes back to the
                // keyboard before it saves again, so that the other one's
                // turn comes. (Back to back, a saver that only polls the
                // lock could miss every moment it is free.)
                const timespec key_repeat{0, 20'000'000};
                for (int i = 0; i < kSaves; ++i) {
                    said += save_view(path_, view(saver, i), "x") + "\n";
                    ::nanosleep(&key_repeat, nullptr);
                }
            } else {
                // The script: each table appended whole in one write.
                for (int i = 0; i < kScript; ++i) {
                    std::string t(1, '\n');
                    t += picture_table_text(view(saver, i), "script");
                    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
                    if (fd < 0 ||
                        ::write(fd, t.data(), t.size()) != static_cast<ssize_t>(t.size())) {
                        ::_exit(1);
                    }
                    ::close(fd);
                }
            }
            const bool ok =
                ::write(fds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
            ::_exit(ok ? 0 : 1);
        }
        ::close(fds[1]);
        pids.push_back(pid);
        reads.push_back(fds[0]);
    }
    std::vector<std::string> said(2);
    for (int saver = 0; saver < 3; ++saver) {
        std::string all;
        char buf[4096];
        for (ssize_t got; (got = ::read(reads[saver], buf, sizeof buf)) > 0;) {
            all.append(buf, static_cast<std::size_t>(got));
        }
        ::close(reads[saver]);
        int status = 0;
        ASSERT_EQ(::waitpid(pids[saver], &status, 0), pids[saver]);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (saver < 2) {
            said[saver] = all;
        }
    }
    // Every save was made; a save that says otherwise shows why.
    for (const std::string& s : said) {
        EXPECT_EQ(s.find("not saved"), std::string::npos) << s;
    }
    const PictureFile back = read_picture_file(path_);
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.pictures.size(), std::size_t{2 * kSaves + kScript});
    std::multiset<int> counts;
    for (const PictureParams& p : back.pictures) {
        counts.insert(p.ITERMAX);
    }
    for (int saver = 1; saver <= 3; ++saver) {
        for (int i = 0; i < (saver < 3 ? kSaves : kScript); ++i) {
            EXPECT_EQ(counts.count(view(saver, i).ITERMAX), 1u) << saver << " " << i;
        }
    }
    // "saved view N to PATH": view N is the one saved.
    for (int saver = 1; saver <= 2; ++saver) {
        std::istringstream lines(said[static_cast<std::size_t>(saver - 1)]);
        std::string line;
        int i = 0;
        for (; std::getline(lines, line); ++i) {
            const std::string head = "saved view ";
            ASSERT_EQ(line.rfind(head, 0), 0u) << line;
            const std::size_t n = std::stoul(line.substr(head.size()));
            ASSERT_GE(n, 1u);
            ASSERT_LE(n, back.pictures.size());
            EXPECT_EQ(back.pictures[n - 1].ITERMAX, view(saver, i).ITERMAX) << line;
        }
        EXPECT_EQ(i, kSaves);
    }
    EXPECT_EQ(entries(), 1u);
}

// A write-protected file is refused, also for root, who could write it:
// its owner protected it.
TEST_F(ViewsFile, RefusesAWriteProtectedFile) {
    save_view(path_, preset(1), "x");
    const std::string before = text();
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(save_view(path_, moved(), "x"),
              "not saved: " + path_ + " is write-protected (mode 0444), left alone");
    EXPECT_EQ(text(), before);
    EXPECT_EQ(entries(), 1u);
}

// The file grows in place: another name of it (a hard link) sees the new
// view, and its owner and group stay (as root, another user's file).
TEST_F(ViewsFile, KeepsHardLinksAndOwners) {
    save_view(path_, preset(1), "x");
    const std::string other = (dir_ / "other.toml").string();
    fs::create_hard_link(path_, other);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    EXPECT_EQ(save_view(path_, moved(), "x"), "saved view 2 to " + path_);
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(read_picture_file(other).pictures.size(), 2u);
}

// A hangup in the middle of a save ends the program only once the save is
// done: the file has the new table whole (or, had it come before, stays as
// it was), and nothing else is left in the folder.
ssize_t hangup_then_write(int fd, const void* data, std::size_t bytes) {
    ::kill(::getpid(), SIGHUP);
    return ::write(fd, data, bytes);
}

TEST_F(ViewsFile, AHangupDuringASaveLeavesNoHiddenCopy) {
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "appended" : "made");
        fs::remove(path_);
        if (exists) {
            save_view(path_, preset(1), "x");
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::signal(SIGHUP, SIG_DFL);
            save_view(path_, moved(), "x", &hangup_then_write);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP);
        EXPECT_EQ(entries(), 1u);
        const PictureFile back = read_picture_file(path_);
        ASSERT_EQ(back.error, "");
        ASSERT_EQ(back.pictures.size(), exists ? 2u : 1u);
        EXPECT_EQ(back.pictures.back(), moved());
    }
}

// A file of blank lines holds no picture yet: the view is its first, and
// the blank lines stay.
TEST_F(ViewsFile, AFileOfBlankLinesCountsAsEmpty) {
    put("\n\n  \n\t\n");
    EXPECT_EQ(save_view(path_, preset(2), "x"), "saved view 1 to " + path_);
    EXPECT_EQ(text().rfind("\n\n  \n\t\n", 0), 0u);
    const PictureFile back = read_picture_file(path_);
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.pictures.size(), 1u);
    EXPECT_EQ(back.pictures[0], preset(2));
}

}  // namespace
