#include "app/cubic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/state.h"
#include "params/picture_file.h"
#include "params/presets.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "support/program.h"
#include "support/progrun.h"
#include "support/screen.h"
#include "support/source_file.h"

namespace {

// A small screen keeps every picture quick to draw: PLEN 58, the cube from
// column 142 on, clear of the caption and the bottom text row's left end.
constexpr int w = 400;
constexpr int h = 120;

void small_screen() {
    reset_program();
    screen_custom(w, h);
}

// The picture number at every end-of-picture beep.
struct BeepWatch {
    std::vector<std::int16_t> pictures;
    std::vector<std::vector<std::uint8_t>> screens;
    std::size_t seen = 0;
    void Install() {
        headless_on_poll([this](std::uint64_t) {
            const auto& t = headless_tones();
            if (t.size() != seen && t.back().hz == 440) {
                pictures.push_back(run_state.PICNUM);
                screens.push_back(screen_now());
            }
            seen = t.size();
        });
    }
};

// The caption's strip of a screen: 6 characters of 8 x 8.
std::vector<std::uint8_t> caption_strip(const std::vector<std::uint8_t>& s) {
    std::vector<std::uint8_t> strip;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 48; ++x) {
            strip.push_back(s[static_cast<std::size_t>(y * w + x)]);
        }
    }
    return strip;
}

std::vector<std::uint8_t> caption_of(int n) {
    CLEARDEVICE();
    SETCOLOR(10);
    OUTTEXTXY(0, 0, "Bild " + std::to_string(n));
    return caption_strip(screen_now());
}

TEST(CubicMain, CyclesThroughTheSevenPicturesAndEndsOnEscOrCtrlC) {
    for (const std::uint8_t last : {std::uint8_t{27}, std::uint8_t{3}}) {
        SCOPED_TRACE(last == 27 ? "Esc" : "Ctrl-C");
        small_screen();
        for (int k = 1; k <= 7; ++k) {
            headless_key(1000u * static_cast<unsigned>(k), 13);
        }
        headless_key(8000, last);
        BeepWatch watch;
        watch.Install();
        EXPECT_EQ(run_cubic({"cubic3d"}), 0);
        headless_on_poll({});
        EXPECT_EQ(watch.pictures, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 1}));
        EXPECT_EQ(headless_close_count(), 1);
        EXPECT_FALSE(headless_graph_open());
        EXPECT_EQ(once_state.AHIDOLDPTR, nullptr);
        EXPECT_TRUE(headless_console().empty());
        // Each picture shows its own caption until the end.
        ASSERT_EQ(watch.screens.size(), 8u);
        open_graph(w, h);
        for (std::size_t i = 0; i < watch.screens.size(); ++i) {
            EXPECT_EQ(caption_strip(watch.screens[i]), caption_of(watch.pictures[i]))
                << "pass " << i + 1;
        }
        CLOSEGRAPH();
    }
}

TEST(CubicMain, BeepsFor50msAt440HzAfterEveryPicture) {
    small_screen();
    headless_key(1000, 13);
    headless_key(2000, 13);
    headless_key(3000, 27);
    EXPECT_EQ(run_cubic({"cubic3d"}), 0);
    const std::vector<HeadlessTone>& t = headless_tones();
    ASSERT_EQ(t.size(), 6u);
    for (std::size_t i = 0; i < t.size(); i += 2) {
        EXPECT_EQ(t[i].hz, 440);
        EXPECT_EQ(t[i + 1].hz, 0);
        EXPECT_EQ(t[i + 1].at_ms - t[i].at_ms, 50u);
    }
    EXPECT_TRUE(headless_bells().empty());
}

TEST(CubicMain, RefusedKeysRingTheBellAndTheWaitGoesOn) {
    small_screen();
    // x, a digit, Backspace, Tab, a lower-case letter without a command, then
    // the command letters in both cases, which ring nothing.
    const std::vector<std::uint8_t> refused = {'x', '5', 8, 9, 'q', '+', 127};
    const std::vector<std::uint8_t> commands = {'A', 'a', 'T', 't'};
    std::uint64_t at = 1000;
    std::vector<std::uint64_t> refused_at;
    for (std::uint8_t k : refused) {
        refused_at.push_back(at);
        headless_key(at, k);
        at += 1000;
    }
    for (std::uint8_t k : commands) {
        headless_key(at, k);
        at += 1000;
    }
    headless_key(at, 27);
    EXPECT_EQ(run_cubic({"cubic3d"}), 0);
    const std::vector<std::uint64_t>& bells = headless_bells();
    ASSERT_EQ(bells.size(), refused.size());
    for (std::size_t i = 0; i < bells.size(); ++i) {
        EXPECT_GE(bells[i], refused_at[i]);
        EXPECT_LT(bells[i], refused_at[i] + 1000);
    }
    // All in the wait after the first picture.
    EXPECT_EQ(headless_tones().size(), 2u);
    EXPECT_EQ(run_state.PICNUM, 2);
}

TEST(CubicMain, AErasesTheCaptionInEitherCase) {
    for (const std::uint8_t key : {std::uint8_t{'A'}, std::uint8_t{'a'}}) {
        SCOPED_TRACE(static_cast<char>(key));
        small_screen();
        headless_key(1000, key);
        headless_key(2000, 27);
        std::vector<std::uint8_t> before, after;
        // The wait sleeps until the next key; its poll as the key comes, before
        // the key is taken, sees the screen as it stood meanwhile.
        headless_on_poll([&](std::uint64_t now) {
            if (now >= 500 && now <= 1000 && before.empty()) {
                before = screen_now();
            } else if (now >= 1500 && now <= 2000 && after.empty()) {
                after = screen_now();
            }
        });
        EXPECT_EQ(run_cubic({"cubic3d"}), 0);
        headless_on_poll({});
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(after.empty());
        EXPECT_GT(count_colour(before, w, 0, 0, 48, 8, 10), 0);
        EXPECT_EQ(count_colour(after, w, 0, 0, 48, 8, 0), 48 * 8);
        EXPECT_TRUE(headless_bells().empty());
    }
}

TEST(CubicMain, THidesTheTimeLineInEitherCase) {
    for (const std::uint8_t key : {std::uint8_t{'T'}, std::uint8_t{'t'}}) {
        SCOPED_TRACE(static_cast<char>(key));
        small_screen();
        headless_key(1000, key);
        headless_key(2000, key);
        headless_key(3000, 27);
        std::vector<std::uint8_t> before, once, twice;
        // As above: the screen at the wait's poll as each key comes.
        headless_on_poll([&](std::uint64_t now) {
            if (now >= 500 && now <= 1000 && before.empty()) {
                before = screen_now();
            } else if (now >= 1500 && now <= 2000 && once.empty()) {
                once = screen_now();
            } else if (now >= 2500 && now <= 3000 && twice.empty()) {
                twice = screen_now();
            }
        });
        EXPECT_EQ(run_cubic({"cubic3d"}), 0);
        headless_on_poll({});
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(once.empty());
        // The bottom text row, left of the cube.
        EXPECT_GT(count_colour(before, w, 0, h - 8, 128, h, 10), 0);
        EXPECT_EQ(count_colour(once, w, 0, h - 8, 128, h, 0), 128 * 8);
        // The caption stays, and a second T changes nothing.
        EXPECT_GT(count_colour(once, w, 0, 0, 48, 8, 10), 0);
        EXPECT_EQ(once, twice);
        EXPECT_TRUE(headless_bells().empty());
    }
}

// A key pressed while the first picture is drawn only stops the drawing: the
// beep sounds and the command wait starts as after a finished picture.
TEST(CubicMain, KeyDuringDrawingStopsOnlyTheDrawing) {
    struct StopCase {
        std::uint8_t during;
        std::vector<std::int16_t> pictures;  // at each beep
    };
    const StopCase cases[] = {{27, {1}}, {3, {1}}, {13, {1, 2}}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.during));
        small_screen();
        // After Esc or Ctrl-C a second Esc ends the program; after Enter a
        // second Enter draws the next picture.
        if (c.during == 13) {
            headless_key(5000, 13);
            headless_key(6000, 27);
        } else {
            headless_key(5000, 27);
        }
        bool pushed = false;
        BeepWatch watch;
        headless_on_poll([&](std::uint64_t) {
            const auto& t = headless_tones();
            if (!pushed && run_state.PICNUM == 1 && t.empty()) {
                key_push(c.during);
                pushed = true;
            }
            if (t.size() != watch.seen && t.back().hz == 440) {
                watch.pictures.push_back(run_state.PICNUM);
            }
            watch.seen = t.size();
        });
        EXPECT_EQ(run_cubic({"cubic3d"}), 0);
        headless_on_poll({});
        EXPECT_TRUE(pushed);
        EXPECT_EQ(watch.pictures, c.pictures);
        // The first beep comes before any scripted key: the drawing did stop.
        ASSERT_FALSE(headless_tones().empty());
        EXPECT_LT(headless_tones()[0].at_ms, 5000u);
        EXPECT_GE(headless_now(), 5000u);
        EXPECT_EQ(headless_close_count(), 1);
    }
}

TEST(CubicMain, HelpAndVersion) {
    reset_program();
    EXPECT_EQ(run_cubic({"cubic3d", "--version"}), 0);
    const std::vector<std::string> version = headless_console();
    ASSERT_GE(version.size(), 3u);
    EXPECT_EQ(version[0], "cubic3d 1.0.0");
    EXPECT_EQ(version[1], "Copyright 2026 cubic3d developers");
    EXPECT_EQ(version[2].rfind("MIT licence", 0), 0u) << version[2];
    EXPECT_EQ(screen_width(), 0);

    reset_program();
    EXPECT_EQ(run_cubic({"cubic3d", "--help"}), 0);
    std::string text;
    for (const std::string& line : headless_console()) {
        text += line + "\n";
    }
    EXPECT_EQ(
        text.rfind(
            "Usage: cubic3d [--pictures FILE] [--picture N] [--explore] [--view TEXT] [DRIVERDIR]",
            0),
        0u)
        << text;
    for (const char* word : {"CUBIC3D_ADAPTER=vga|ega|cga|herc", "CUBIC3D_WINDOW=1", "Enter", "Esc",
                             "Space", "DRIVERDIR", "--pictures FILE", "--picture N", "--explore",
                             "Print Screen, F12", "Alt+Enter", "Ctrl+Break"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
    // Two columns: the help of every option and key starts at column 19,
    // on its own line too, and that of every setting at column 37.
    bool settings = false, synopsis = true;
    for (const std::string& line : headless_console()) {
        synopsis = synopsis && !line.empty();
        if (synopsis) {
            continue;
        }
        settings = settings || line.starts_with("Settings");
        EXPECT_LE(line.size(), 80u) << line;
        const std::size_t left = line.find_first_not_of(' ');
        if (left == std::string::npos || left == 0) {
            continue;
        }
        const std::size_t gap = line.find("  ", left);
        const std::size_t help = gap == std::string::npos ? (left > 2 ? left : std::string::npos)
                                                          : line.find_first_not_of(' ', gap);
        if (help != std::string::npos && !line.starts_with("  Letters")) {
            EXPECT_EQ(help, settings ? 37u : 19u) << line;
        }
    }
    EXPECT_EQ(screen_width(), 0);
    EXPECT_EQ(headless_close_count(), 0);
}

// The options of --help are the options of the manual page, in its order.
TEST(CubicMain, HelpShowsTheOptionsOfTheManualPage) {
    reset_program();
    EXPECT_EQ(run_cubic({"cubic3d", "--help"}), 0);
    const std::vector<std::string> lines = headless_console();
    ASSERT_GE(lines.size(), 2u);
    std::vector<std::string> help;
    // The first line's options that take a value, then the second's.
    for (const std::string& line : {lines[0], lines[1]}) {
        for (std::size_t at = line.find("--"); at != std::string::npos;
             at = line.find("--", at + 2)) {
            std::string option = line.substr(at, line.find_first_of("] ", at) - at);
            if (line[at + option.size()] == ' ' && line[at + option.size() + 1] != '|') {
                const std::size_t value = at + option.size() + 1;
                option.append(" ").append(line.substr(value, line.find(']', value) - value));
            }
            help.push_back(option);
        }
    }
    std::vector<std::string> page;
    for (const std::string& tag : man_tags(source_file("packaging/cubic3d.6"), "OPTIONS")) {
        if (tag.starts_with("--")) {
            page.push_back(tag);
        }
    }
    EXPECT_EQ(help, page);
}

// An argument that looks like an option and is none gets the usage and exit
// code 2, unless a directory has that name: then it is the driver directory.
TEST(CubicMain, UnknownOptionsGetTheUsage) {
    for (const char* arg : {"-h", "--bogus", "-", "--pictures=x"}) {
        SCOPED_TRACE(arg);
        small_screen();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run_cubic({"cubic3d", arg}), 2);
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string said = std::string("cubic3d: unknown option ")
                                     .append(arg)
                                     .append(
                                         "\nUsage: cubic3d [--pictures FILE] [--picture N] "
                                         "[--explore] [--view TEXT] [DRIVERDIR]\n");
        EXPECT_EQ(err.rfind(said, 0), 0u) << err;
        EXPECT_EQ(headless_close_count(), 0);
        EXPECT_TRUE(headless_console().empty());
    }
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("c3dash-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "-h");
    std::filesystem::current_path(dir);
    small_screen();
    headless_key(1000, 27);
    headless_key(2000, 27);
    EXPECT_EQ(run_cubic({"cubic3d", "-h"}), 0);
    std::filesystem::current_path(here);
    std::filesystem::remove_all(dir);
}

// A picture file of three pictures, written to a file of its own for the
// scope of a test.
class PictureFileOnDisk {
  public:
    explicit PictureFileOnDisk(const std::string& text) { std::ofstream(path_) << text; }
    ~PictureFileOnDisk() { std::filesystem::remove(path_); }
    PictureFileOnDisk(const PictureFileOnDisk&) = delete;
    PictureFileOnDisk& operator=(const PictureFileOnDisk&) = delete;
    const std::string& path() const { return path_; }

  private:
    static inline int made_ = 0;
    std::string path_ =
        (std::filesystem::temp_directory_path() /
         ("c3pictures-" + std::to_string(::getpid()) + "-" + std::to_string(++made_) + ".toml"))
            .string();
};

// The cycle over a picture file: its pictures in order with the captions
// "Bild 1" ... "Bild 3", wrapping after the last; each drawn as the built-in
// picture with the same parameters is drawn in the cycle of the seven.
TEST(CubicMain, PictureFileDrivesTheCycle) {
    const std::vector<PictureParams> mine = {kPresets[4], kPresets[2], kPresets[6]};
    const PictureFileOnDisk file(picture_file_text(mine));
    const auto run = [](std::vector<std::string> args, int pictures) {
        small_screen();
        for (int k = 1; k <= pictures; ++k) {
            headless_key(1000u * static_cast<unsigned>(k), 13);
        }
        headless_key(1000u * static_cast<unsigned>(pictures + 1), 27);
        BeepWatch watch;
        watch.Install();
        EXPECT_EQ(run_cubic(std::move(args)), 0);
        headless_on_poll({});
        return watch;
    };
    const BeepWatch own = run({"cubic3d", "--pictures", file.path()}, 3);
    EXPECT_TRUE(headless_console().empty());
    EXPECT_EQ(own.pictures, (std::vector<std::int16_t>{1, 2, 3, 1}));
    const BeepWatch seven = run({"cubic3d"}, 7);
    ASSERT_EQ(own.screens.size(), 4u);
    ASSERT_EQ(seven.screens.size(), 8u);
    const std::size_t builtin[4] = {5, 3, 7, 5};
    open_graph(w, h);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("pass " + std::to_string(i + 1));
        std::vector<std::uint8_t> got = own.screens[i], want = seven.screens[builtin[i] - 1];
        EXPECT_EQ(caption_strip(got), caption_of(static_cast<int>(i % 3 + 1)));
        // All but the caption's row of text.
        got.erase(got.begin(), got.begin() + 8 * w);
        want.erase(want.begin(), want.begin() + 8 * w);
        EXPECT_EQ(got, want);
    }
    CLOSEGRAPH();
}

// The driver directory follows the file, as argument 1 does without it; a
// bad file ends the program with exit code 2 before graphics are started.
TEST(CubicMain, PictureFileComesBeforeTheDriverDirectory) {
    const PictureFileOnDisk good(picture_file_text(kPresets));
    small_screen();
    EXPECT_EQ(run_cubic({"cubic3d", "--pictures", good.path(), "/nonexistent/drivers"}), 1);
    EXPECT_EQ(headless_console(), (std::vector<std::string>{"Fehler: -3 bei Graphic - INIT"}));

    const PictureFileOnDisk bad("[[picture]]\nre_a = 1\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"cubic3d", "--pictures", bad.path()},
          std::vector<std::string>{"cubic3d", "--pictures"},
          std::vector<std::string>{"cubic3d", "--pictures", ""}}) {
        small_screen();
        EXPECT_EQ(run_cubic(args), 2);
        EXPECT_EQ(headless_close_count(), 0);
        EXPECT_TRUE(headless_console().empty());
        EXPECT_TRUE(once_state.pictures.empty());
    }
}

// --picture N starts the cycle at picture N, of the seven or of a file, in
// either order with --pictures; a number that is no picture ends the
// program with exit code 2 before graphics are started.
TEST(CubicMain, PictureOptionPicksTheFirstPicture) {
    const PictureFileOnDisk three(picture_file_text(std::vector<PictureParams>(3, kPresets[4])));
    struct Case {
        std::vector<std::string> args;
        std::vector<std::int16_t> pictures;
    };
    const Case cases[] = {
        {{"cubic3d", "--picture", "6"}, {6, 7, 1}},
        {{"cubic3d", "--picture", "3", "--pictures", three.path()}, {3, 1, 2}},
        {{"cubic3d", "--pictures", three.path(), "--picture", "2"}, {2, 3, 1}},
    };
    for (const Case& c : cases) {
        small_screen();
        headless_key(1000, 13);
        headless_key(2000, 13);
        headless_key(3000, 27);
        BeepWatch watch;
        watch.Install();
        EXPECT_EQ(run_cubic(c.args), 0);
        headless_on_poll({});
        EXPECT_EQ(watch.pictures, c.pictures) << c.args[2];
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"cubic3d", "--picture", "0"},
          std::vector<std::string>{"cubic3d", "--picture", "8"},
          std::vector<std::string>{"cubic3d", "--picture", "07"},
          std::vector<std::string>{"cubic3d", "--picture", "x"},
          std::vector<std::string>{"cubic3d", "--picture"},
          std::vector<std::string>{"cubic3d", "--pictures", three.path(), "--picture", "4"}}) {
        small_screen();
        EXPECT_EQ(run_cubic(args), 2) << args.back();
        EXPECT_EQ(headless_close_count(), 0);
    }
}

}  // namespace
