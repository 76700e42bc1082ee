#include "platform/png/png.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/graph.h"
#include "platform/graphfixture.h"
#include "platform/screen.h"
#include "support/skip.h"

namespace fs = std::filesystem;

namespace {

// What a PNG file holds, read back with libpng (indices unpacked to one a byte).
struct PngInfo {
    png_uint_32 w = 0, h = 0;
    int depth = 0, color_type = 0, n_palette = 0;
    png_color palette[256] = {};
};

// Plain data only between setjmp and longjmp; pix has room for cap bytes.
bool read_png(const char* path, PngInfo* info, unsigned char* pix, std::size_t cap) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pi = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pi, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, pi);
    int interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(png, pi, &info->w, &info->h, &info->depth, &info->color_type, &interlace,
                 &compression, &filter);
    png_colorp palette = nullptr;
    if (png_get_PLTE(png, pi, &palette, &info->n_palette) != 0) {
        for (int i = 0; i < info->n_palette; ++i) {
            info->palette[i] = palette[i];
        }
    }
    png_set_packing(png);
    png_read_update_info(png, pi);
    const bool fits =
        static_cast<std::size_t>(info->w) * info->h <= cap && png_get_rowbytes(png, pi) == info->w;
    for (png_uint_32 y = 0; fits && y < info->h; ++y) {
        png_read_row(png, pix + static_cast<std::size_t>(y) * info->w, nullptr);
    }
    png_destroy_read_struct(&png, &pi, nullptr);
    std::fclose(f);
    return fits;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

class PngTest : public GraphTest {
  protected:
    void SetUp() override {
        GraphTest::SetUp();
        dir = fs::temp_directory_path() /
              ("c3png-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        GraphTest::TearDown();
    }
    // A screen with every colour index on it and a palette of our own.
    static void draw_sample() {
        open_custom(37, 11);  // odd width: the last byte of a 4-bit row is half used
        for (int i = 0; i < 16; ++i) {
            SETRGBPALETTE(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i * 4),
                          static_cast<std::int16_t>(63 - i), static_cast<std::int16_t>(i & 7));
        }
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 37; ++x) {
                PUTPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                         static_cast<std::int16_t>((x + 3 * y) % 16));
            }
        }
    }
    fs::path dir;
};

}  // namespace

TEST_F(PngTest, RoundTripKeepsIndicesAndPalette) {
    draw_sample();
    SETPALETTE(15, 2);  // index 15 shows entry 2
    const fs::path file = dir / "shot.png";
    std::string error;
    ASSERT_TRUE(png_save(file.string(), error)) << error;
    PngInfo info;
    std::vector<unsigned char> pix(37 * 11);
    ASSERT_TRUE(read_png(file.c_str(), &info, pix.data(), pix.size()));
    EXPECT_EQ(info.w, 37u);
    EXPECT_EQ(info.h, 11u);
    EXPECT_EQ(info.color_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(info.depth, 4);
    ASSERT_EQ(info.n_palette, 16);
    for (int i = 0; i < 16; ++i) {
        const Rgb c = screen_colour(i);
        EXPECT_EQ(info.palette[i].red, (c.r << 2) | (c.r >> 4)) << i;
        EXPECT_EQ(info.palette[i].green, (c.g << 2) | (c.g >> 4)) << i;
        EXPECT_EQ(info.palette[i].blue, (c.b << 2) | (c.b >> 4)) << i;
    }
    EXPECT_EQ(info.palette[15].green, (61 << 2) | (61 >> 4));  // entry 2's green
    EXPECT_EQ(info.palette[0].green, 255);                     // 63 widens to 255
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 37; ++x) {
            ASSERT_EQ(pix[static_cast<std::size_t>(y) * 37 + x], screen_pixel(x, y))
                << x << "," << y;
        }
    }
}

// An image of more than 16 colours (the Julia panel's) is written at 8
// bits a pixel with all of its colours.
TEST_F(PngTest, AnImageOfMoreColoursKeepsThemAll) {
    std::vector<Rgb> colours;
    for (int i = 0; i < 18; ++i) {
        colours.push_back({static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(63 - i),
                           static_cast<std::uint8_t>(i)});
    }
    std::vector<std::uint8_t> image(5 * 3);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>((i * 7) % 18);
    }
    const fs::path file = dir / "panel.png";
    std::string error;
    ASSERT_TRUE(file_save(
        file.string(),
        [&](std::FILE* f, std::string& e) {
            return png_write_image(f, image.data(), 5, 3, colours.data(), 18, e);
        },
        error))
        << error;
    PngInfo info;
    std::vector<unsigned char> pix(5 * 3);
    ASSERT_TRUE(read_png(file.c_str(), &info, pix.data(), pix.size()));
    EXPECT_EQ(info.depth, 8);
    EXPECT_EQ(info.color_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(info.n_palette, 18);
    EXPECT_EQ(info.palette[17].red, (51 << 2) | (51 >> 4));
    EXPECT_EQ(info.palette[17].green, (46 << 2) | (46 >> 4));
    EXPECT_EQ(std::vector<std::uint8_t>(pix.begin(), pix.end()), image);
}

TEST_F(PngTest, FixedColourAdaptersExportTheColoursTheyShow) {
    ASSERT_EQ(open(CGA, CGAC0), GROK);
    PUTPIXEL(0, 0, 4);
    const fs::path file = dir / "cga.png";
    std::string error;
    ASSERT_TRUE(headless_save_png(file.string(), error)) << error;
    PngInfo info;
    std::vector<unsigned char> pix(320 * 200);
    ASSERT_TRUE(read_png(file.c_str(), &info, pix.data(), pix.size()));
    EXPECT_EQ(pix[0], 4);
    // Index 4 shows CGA colour 1, green (0, 42, 0).
    EXPECT_EQ(info.palette[4].red, 0);
    EXPECT_EQ(info.palette[4].green, (42 << 2) | (42 >> 4));
}

TEST_F(PngTest, SaveReplacesAnExistingFileAndLeavesNothingElse) {
    draw_sample();
    const fs::path file = dir / "shot.png";
    std::ofstream(file) << "old picture";
    std::string error;
    ASSERT_TRUE(png_save(file.string(), error)) << error;
    EXPECT_EQ(slurp(file).substr(1, 3), "PNG");
    EXPECT_EQ(names(dir), std::set<std::string>{"shot.png"});
}

// Whether a file may be replaced, by its mode and owners, for a normal user
// (uid 1000 in groups 1000 and 20) and for the super-user, as writing it in
// place would be allowed: the cases of cp and the shell's >.
TEST(ReplaceRefusal, FollowsTheFilesModeAndTheStickyDirectory) {
    struct Case {
        const char* what;
        uid_t uid;            // who replaces it
        mode_t file_mode;     // the file's permission bits
        uid_t file_uid;       // its owner
        gid_t file_gid;       // its group
        mode_t dir_mode;      // the directory's
        uid_t dir_uid;        // its owner
        const char* refusal;  // a part of the reason, or "": allowed
    };
    const Case cases[] = {
        {"one's own file", 1000, 0644, 1000, 1000, 0755, 1000, ""},
        {"one's own file, write-protected", 1000, 0444, 1000, 1000, 0755, 1000,
         "write-protected, mode 0444"},
        {"one's own file, writable only for the group", 1000, 0464, 1000, 1000, 0755, 1000,
         "write-protected, mode 0464"},
        {"another's, writable for the group one is in", 1000, 0664, 0, 20, 0777, 0, ""},
        {"another's, writable for a group one is not in", 1000, 0664, 0, 30, 0777, 0,
         "not writable for you, mode 0664"},
        {"another's in one's group, writable only for others", 1000, 0646, 0, 20, 0777, 0,
         "not writable for you, mode 0646"},
        {"another's, writable for everyone", 1000, 0666, 0, 0, 0777, 0, ""},
        {"another's in a sticky directory", 1000, 0666, 0, 0, 01777, 0,
         "only its owner may replace it"},
        {"one's own in a sticky directory", 1000, 0644, 1000, 1000, 01777, 0, ""},
        {"another's in one's own sticky directory", 1000, 0666, 0, 0, 01777, 1000, ""},
        {"another's 0644 in a shared directory", 1000, 0644, 0, 0, 0777, 0,
         "not writable for you, mode 0644"},
        {"root: its own, write-protected", 0, 0444, 0, 0, 0755, 0, "write-protected, mode 0444"},
        {"root: another's, write-protected", 0, 0400, 1000, 1000, 0755, 1000,
         "write-protected, mode 0400"},
        {"root: another's 0644", 0, 0644, 1000, 1000, 0755, 1000, ""},
        {"root: another's in a sticky directory", 0, 0644, 1000, 1000, 01777, 0, ""},
        {"root: only the group may write", 0, 0464, 0, 0, 0755, 0, ""},
    };
    for (const Case& c : cases) {
        struct stat file {};
        file.st_mode = S_IFREG | c.file_mode;
        file.st_uid = c.file_uid;
        file.st_gid = c.file_gid;
        struct stat dir {};
        dir.st_mode = S_IFDIR | c.dir_mode;
        dir.st_uid = c.dir_uid;
        FileUser user;
        user.uid = c.uid;
        user.gid = c.uid;
        if (c.uid != 0) {
            user.groups = {1000, 20};
        }
        const std::string why = replace_refusal(file, dir, user);
        if (*c.refusal == '\0') {
            EXPECT_EQ(why, "") << c.what;
        } else {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.what << ": " << why;
        }
    }
}

// A write-protected file of one's own is refused whoever runs the test (the
// super-user too), with EACCES and the reason, and left as it was.
TEST_F(PngTest, SaveRefusesAWriteProtectedFile) {
    draw_sample();
    const fs::path file = dir / "shot.png";
    std::ofstream(file) << "old picture";
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    std::string error;
    EXPECT_FALSE(png_save(file.string(), error));
    EXPECT_EQ(error, "cannot replace " + file.string() + ": " + std::strerror(EACCES) +
                         " (write-protected, mode 0444)");
    EXPECT_EQ(slurp(file), "old picture");
    EXPECT_EQ(names(dir), std::set<std::string>{"shot.png"});
    // Through a symbolic link the file it ends at counts.
    fs::create_symlink("shot.png", dir / "link.png");
    EXPECT_FALSE(png_save((dir / "link.png").string(), error));
    EXPECT_NE(error.find("write-protected"), std::string::npos) << error;
    EXPECT_EQ(slurp(file), "old picture");
    // Made writable, it is replaced.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_TRUE(png_save(file.string(), error)) << error;
    EXPECT_EQ(slurp(file).substr(1, 3), "PNG");
}

TEST_F(PngTest, FailedSaveLeavesTheTargetUntouchedAndNoTemporary) {
    const fs::path file = dir / "shot.png";
    std::ofstream(file) << "old picture";
    std::string error;
    // Graphics closed: nothing to write.
    EXPECT_FALSE(png_save(file.string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(slurp(file), "old picture");
    EXPECT_EQ(names(dir), std::set<std::string>{"shot.png"});

    // The target is a directory: the rename fails, the directory stays.
    draw_sample();
    fs::create_directories(dir / "sub");
    error.clear();
    EXPECT_FALSE(png_save((dir / "sub").string(), error));
    EXPECT_NE(error.find("sub"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    EXPECT_EQ(names(dir), (std::set<std::string>{"shot.png", "sub"}));
}

TEST_F(PngTest, SaveIntoAMissingDirectoryFailsClearly) {
    draw_sample();
    std::string error;
    const fs::path missing = dir / "missing";
    EXPECT_FALSE(png_save((missing / "shot.png").string(), error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(names(dir).empty());
    error.clear();
    EXPECT_FALSE(png_save("", error));
    EXPECT_FALSE(error.empty());
    std::string saved;
    error.clear();
    EXPECT_FALSE(png_save_next(missing.string(), "cubic3d", saved, error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_TRUE(saved.empty());
}

TEST_F(PngTest, SaveNextTakesTheNextFreeNameAndNeverOverwrites) {
    draw_sample();
    std::ofstream(dir / "cubic3d-0001.png") << "first";
    std::ofstream(dir / "cubic3d-0003.png") << "third";
    std::string saved, error;
    ASSERT_TRUE(png_save_next(dir.string(), "cubic3d", saved, error)) << error;
    EXPECT_EQ(saved, (dir / "cubic3d-0002.png").string());
    ASSERT_TRUE(png_save_next(dir.string() + "/", "cubic3d", saved, error)) << error;
    EXPECT_EQ(saved, (dir / "cubic3d-0004.png").string());
    EXPECT_EQ(slurp(dir / "cubic3d-0001.png"), "first");
    EXPECT_EQ(slurp(dir / "cubic3d-0003.png"), "third");
    EXPECT_EQ(slurp(dir / "cubic3d-0004.png").substr(1, 3), "PNG");
    EXPECT_EQ(names(dir), (std::set<std::string>{"cubic3d-0001.png", "cubic3d-0002.png",
                                                 "cubic3d-0003.png", "cubic3d-0004.png"}));
}

TEST_F(PngTest, FailedSaveNextRemovesItsOwnFileOnly) {
    std::ofstream(dir / "p-0001.png") << "first";
    std::string saved, error;
    EXPECT_FALSE(png_save_next(dir.string(), "p", saved, error));  // graphics closed
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(names(dir), std::set<std::string>{"p-0001.png"});
    EXPECT_EQ(slurp(dir / "p-0001.png"), "first");
}

TEST_F(PngTest, WriteErrorsAreReported) {
    draw_sample();
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) {
        C3_SKIP("no /dev/full");
    }
    std::string error;
    EXPECT_FALSE(png_write(full, error));
    EXPECT_FALSE(error.empty());
    std::fclose(full);
}

// What stands at the path decides how it is written: a FIFO or a device in
// place, a symbolic link followed to the file it ends at, which is replaced
// while the link stays.
TEST_F(PngTest, FifoIsWrittenInPlace) {
    draw_sample();
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader, and a writer of our own that keeps it from seeing the end
    // before the save has been and gone.
    const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(in, 0);
    const int keep = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(keep, 0);
    ASSERT_EQ(fcntl(in, F_SETFL, 0), 0);
    std::string got;
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n = 0; (n = read(in, buf, sizeof buf)) > 0;) {
            got.append(buf, static_cast<std::size_t>(n));
        }
    });
    std::string error;
    const bool saved = png_save(fifo.string(), error);
    close(keep);
    reader.join();
    close(in);
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(got.substr(1, 3), "PNG");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(names(dir), std::set<std::string>{"pipe"});
}

TEST_F(PngTest, DeviceIsWrittenInPlace) {
    draw_sample();
    // A null device of our own, where this process may make one (as root).
    const fs::path dev = dir / "null";
    if (mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        C3_SKIP("cannot make a device here: " << std::strerror(errno));
    }
    std::string error;
    EXPECT_TRUE(png_save(dev.string(), error)) << error;
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dev)));
    EXPECT_EQ(names(dir), std::set<std::string>{"null"});
}

TEST_F(PngTest, SymbolicLinksAreFollowedAndStay) {
    draw_sample();
    std::ofstream(dir / "real.png") << "old picture";
    fs::create_directories(dir / "sub");
    fs::create_symlink("../real.png", dir / "sub" / "up.png");  // relative to its directory
    fs::create_symlink(dir / "sub" / "up.png", dir / "link.png");
    fs::create_symlink("new.png", dir / "dangling.png");
    std::string error;
    ASSERT_TRUE(png_save((dir / "link.png").string(), error)) << error;
    EXPECT_EQ(slurp(dir / "real.png").substr(1, 3), "PNG");
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(fs::read_symlink(dir / "link.png"), dir / "sub" / "up.png");
    EXPECT_EQ(fs::read_symlink(dir / "sub" / "up.png"), "../real.png");
    // A link to a file not there yet makes that file.
    ASSERT_TRUE(png_save((dir / "dangling.png").string(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.png"));
    EXPECT_EQ(slurp(dir / "new.png").substr(1, 3), "PNG");
    EXPECT_EQ(names(dir),
              (std::set<std::string>{"real.png", "sub", "link.png", "dangling.png", "new.png"}));
    EXPECT_EQ(names(dir / "sub"), std::set<std::string>{"up.png"});
    // A loop of links is refused and changes nothing.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_FALSE(png_save((dir / "loop-a").string(), error));
    EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
}

TEST_F(PngTest, ReplacedFileKeepsItsModeAndOwner) {
    draw_sample();
    const fs::path file = dir / "shot.png";
    std::ofstream(file) << "old picture";
    ASSERT_EQ(chmod(file.c_str(), 0604), 0);
    // Another owner where this process may give one (as root).
    const bool owned = chown(file.c_str(), 4321, 4322) == 0;
    std::string error;
    ASSERT_TRUE(png_save(file.string(), error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(slurp(file).substr(1, 3), "PNG");
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    if (owned) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
}

// The temporary name is short: a target name of any length that the file
// system takes will do.
TEST_F(PngTest, LongestNamesAreSaved) {
    draw_sample();
    for (const std::size_t length : {244u, 255u}) {
        const std::string name = std::string(length - 4, 'a') + ".png";
        std::string error;
        EXPECT_TRUE(png_save((dir / name).string(), error)) << length << ": " << error;
        EXPECT_EQ(slurp(dir / name).substr(1, 3), "PNG") << length;
        fs::remove(dir / name);
    }
    EXPECT_TRUE(names(dir).empty());
}

TEST_F(PngTest, DirectoryIsRefusedAsSuch) {
    draw_sample();
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    std::string error;
    const bool saved = png_save(".", error);
    fs::current_path(old);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "cannot write .: Is a directory");
    EXPECT_TRUE(names(dir).empty());
}

// A process that dies while it writes a numbered file never leaves one that
// is cut off: the file shows under its name only when it is whole.
TEST_F(PngTest, SaveNextShowsNoFileBeforeItIsWhole) {
    open_custom(4096, 4096);
    for (int y = 0; y < 4096; y += 3) {
        for (int x = (y * 7) % 5; x < 4096; x += 5) {
            PUTPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                     static_cast<std::int16_t>((x ^ y) & 15));
        }
    }
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // An unnamed file shows only as opened.
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_OPEN), 0);
    // The child only saves (glibc's fork leaves malloc and stdio usable in
    // it, whatever other threads do).
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string saved;
        std::string error;
        _exit(png_save_next(dir.string(), "cubic3d", saved, error) ? 0 : 1);
    }
    // Killed as soon as it has made its first file.
    alignas(inotify_event) char event[sizeof(inotify_event) + 256];
    const bool created = read(watch, event, sizeof event) > 0;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(watch);
    ASSERT_TRUE(created);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was over before the kill";
    for (const std::string& name : names(dir)) {
        EXPECT_NE(name.rfind("cubic3d-", 0), 0u) << name << " is there, cut off";
    }
    // Written as an unnamed file, it leaves nothing at all.
    EXPECT_EQ(names(dir), std::set<std::string>{});
}

// Ended in the middle of a save, by any signal that ends a process or by a
// file-size limit, a save leaves the old file as it was and nothing else:
// an unnamed file (SIGKILL too), or a temporary name that the signal
// removes where the file system has no unnamed files.
TEST_F(PngTest, AnEndInTheMiddleLeavesNothingHalfWritten) {
    const fs::path file = dir / "shot.png";
    std::ofstream(file) << "old picture";
    const int limit = -1;  // stands for the file-size limit in the list
    for (const bool unnamed : {true, false}) {
        for (const int end :
             {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGKILL, limit}) {
            if (end == SIGKILL && !unnamed) {
                continue;  // a temporary name outlives SIGKILL
            }
            SCOPED_TRACE(std::string(unnamed ? "unnamed, " : "named, ") +
                         (end == limit ? "file-size limit" : strsignal(end)));
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                const rlimit none{0, 0};
                setrlimit(RLIMIT_CORE, &none);
                if (end == limit) {
                    const rlimit small{1000, 1000};
                    setrlimit(RLIMIT_FSIZE, &small);
                }
                file_save_unnamed(unnamed);
                std::string error;
                file_save(
                    file.string(),
                    [&](std::FILE* f, std::string&) {
                        const std::string half(600, 'x');
                        std::fwrite(half.data(), 1, half.size(), f);
                        std::fflush(f);
                        if (end != limit) {
                            raise(end);
                        }
                        std::fwrite(half.data(), 1, half.size(), f);
                        std::fflush(f);
                        return true;
                    },
                    error);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, end == limit ? SIGXFSZ : end);
            EXPECT_EQ(slurp(file), "old picture");
            EXPECT_EQ(names(dir), std::set<std::string>{"shot.png"});
        }
    }
}
