#include "explore/views_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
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

// A directory that may not be written to: as root, which may write
// anywhere, the save runs as nobody.
TEST_F(ViewsFile, ReportsAReadOnlyDirectory) {
    save_view(path_, preset(1), "x");
    const std::string before = text();
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const std::string m = save_view(path_, moved(), "x");
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(m, "not saved: cannot write in " + dir_.string() + ": Permission denied");
    EXPECT_EQ(text(), before);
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

}  // namespace
