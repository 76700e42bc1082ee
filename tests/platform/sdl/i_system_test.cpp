// The SDL back end under the real platform core, on SDL's dummy video
// driver: the window, events as keys, the keys it keeps for itself, the ways
// the program ends, and presenting the framebuffer.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/i_backend.h"
#include "platform/screen.h"
#include "platform/sdl/i_sdl.h"

namespace {

namespace fs = std::filesystem;

// Shared fixture: SetUp fixes the environment before SDL starts, OPEN brings graphics up through
// the core, and KEY, TEXT and PUSH put events into SDL's queue. They wait there until a core call
// such as KEYPRESSED, READKEY or DELAY handles them, so a test pushes first and then calls the
// core to see an effect.
class SDLRUN : public ::testing::Test {
  protected:
    void SetUp() override {
        // The threadsafe style starts the test program afresh for the child of an EXPECT_EXIT, so
        // the child does not inherit a process forked while SDL threads may be running.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The last argument 0 keeps a driver that the environment already names; the dummy one is
        // the default.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The adapter and window settings of the calling shell must not decide the outcome. Tests
        // that want them set them after this and before OPEN.
        unsetenv("CUBIC3D_ADAPTER");
        unsetenv("CUBIC3D_WINDOW");
    }

    // Runs in the parent of the EXPECT_EXIT tests too, where OPEN was not called because it ran in
    // the child.
    void TearDown() override { CLOSEGRAPH(); }

    // Graphics as the program starts them: the detected adapter and mode.
    static std::int16_t OPEN() {
        std::int16_t driver = 0;
        std::int16_t mode = 0;
        DETECTGRAPH(driver, mode);
        // Success or failure is read from GRAPHRESULT, so tests compare the return value with GROK
        // or GRNOTDETECTED.
        INITGRAPH(driver, mode, "");
        return GRAPHRESULT();
    }

    // The program's window.
    static SDL_Window* WINDOW() {
        // SDL numbers windows from 1. The title tells the program's window from others, such as
        // the one titled "test" that PRESENTING creates.
        for (Uint32 id = 1; id < 32; ++id) {
            SDL_Window* w = SDL_GetWindowFromID(id);
            if (w != nullptr && std::strcmp(SDL_GetWindowTitle(w), "cubic3d") == 0) {
                return w;
            }
        }
        return nullptr;
    }

    static bool FULLSCREEN() {
        // SDL_WINDOW_FULLSCREEN_DESKTOP has more than one bit and includes SDL_WINDOW_FULLSCREEN,
        // so the whole mask is compared; a non-zero test would accept exclusive full screen as
        // well.
        return (SDL_GetWindowFlags(WINDOW()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    }

    static void KEY(SDL_Scancode key, SDL_Keycode sym, Uint16 mod = 0) {
        // Zeroing leaves the repeat field at 0, so the event is a first press and not a held key.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    static void TEXT(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies at most size minus one bytes into the zeroed event, so the text stays terminated.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    static void PUSH(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Every key the program can read now.
    static std::vector<std::uint8_t> KEYS() {
        std::vector<std::uint8_t> keys;
        // READKEY waits when there is no key, so KEYPRESSED is asked before each read. With no key
        // to read the result is empty, yet the pending events have been handled; several tests
        // call KEYS for that effect.
        while (KEYPRESSED()) {
            keys.push_back(READKEY());
        }
        return keys;
    }
};

TEST_F(SDLRUN, OpensATitledFullScreenWindow) {
    ASSERT_EQ(OPEN(), GROK);
    ASSERT_NE(WINDOW(), nullptr);
    EXPECT_TRUE(FULLSCREEN());
}

TEST_F(SDLRUN, WindowWhenAskedAWholeMultipleOfTheScreen) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    ASSERT_EQ(OPEN(), GROK);
    ASSERT_NE(WINDOW(), nullptr);
    EXPECT_FALSE(FULLSCREEN());
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(WINDOW(), &w, &h);
    // The factor depends on the display, so the test accepts whole multiples such as 640 by 480 or
    // 1280 by 960.
    EXPECT_EQ(w % 640, 0);
    EXPECT_EQ(h, w * 3 / 4);
}

TEST_F(SDLRUN, NonSquareModeGetsA4To3Window) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    setenv("CUBIC3D_ADAPTER", "ega", 1);
    ASSERT_EQ(OPEN(), GROK);
    ASSERT_EQ(SCRHEIGHT(), 350);
    KEYPRESSED();  // the first frame sizes the window
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(WINDOW(), &w, &h);
    EXPECT_EQ(w % 640, 0);
    // The 350 lines are stretched to a 4:3 picture: a window 640 wide must be 480 high, not 350.
    EXPECT_EQ(h * 4, w * 3);
}

TEST_F(SDLRUN, AltEnterTogglesFullScreenAndIsNoKey) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    ASSERT_EQ(OPEN(), GROK);
    int w0 = 0;
    int h0 = 0;
    SDL_GetWindowSize(WINDOW(), &w0, &h0);
    KEY(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    // Reading the keys makes the core handle the event, so this has to come before the full-screen
    // check. The empty result shows that Enter's code 13 was swallowed.
    EXPECT_TRUE(KEYS().empty());
    EXPECT_TRUE(FULLSCREEN());
    KEY(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT);
    EXPECT_TRUE(KEYS().empty());
    EXPECT_FALSE(FULLSCREEN());
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(WINDOW(), &w, &h);
    // Leaving full screen has to bring back the window size from before it.
    EXPECT_EQ(w, w0);
    EXPECT_EQ(h, h0);
}

// A typed character comes as a key-down and a text event; it is one key.
TEST_F(SDLRUN, KeysArriveOnceInQueueOrder) {
    ASSERT_EQ(OPEN(), GROK);
    KEY(SDL_SCANCODE_A, SDLK_a);
    TEXT("a");
    KEY(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    KEY(SDL_SCANCODE_T, SDLK_t, KMOD_LSHIFT);
    TEXT("T");
    KEY(SDL_SCANCODE_F1, SDLK_F1);
    KEY(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    TEXT(
        "\xC3\xA9"
        "x");
    KEY(SDL_SCANCODE_RETURN, SDLK_RETURN);
    // The letters a and T come from their text events (97, 84), Shift gives nothing, F1 gives 0
    // and 59, Ctrl+C gives 3 from the key-down alone, the two-character text gives 0xE9 and 120,
    // and Enter gives 13.
    EXPECT_EQ(KEYS(), (std::vector<std::uint8_t>{97, 84, 0, 59, 3, 0xE9, 120, 13}));
}

// Runs in a fresh temporary directory made the current one, because the pictures are saved in the
// current directory.
class PRINTSCREEN : public SDLRUN {
  protected:
    void SetUp() override {
        SDLRUN::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char tmpl[] = "/tmp/c3sdlXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        SDLRUN::TearDown();
        // Leaves the directory before deleting it. Deleting is no error when a test has already
        // removed it.
        fs::current_path(old);
        fs::remove_all(dir);
    }
    fs::path dir, old;
};

TEST_F(PRINTSCREEN, SavesUnderTheNextFreeNameAndIsNoKey) {
    ASSERT_EQ(OPEN(), GROK);
    // Occupies number 2 beforehand: the first save takes 0001, and the second must skip 0002 and
    // take 0003 without touching the existing content.
    std::ofstream(dir / "cubic3d-0002.png") << "keep";
    PUTPIXEL(3, 4, 10);
    ::testing::internal::CaptureStderr();
    KEY(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
    EXPECT_TRUE(KEYS().empty());
    KEY(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
    EXPECT_TRUE(KEYS().empty());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_regular_file(dir / "cubic3d-0001.png"));
    EXPECT_TRUE(fs::is_regular_file(dir / "cubic3d-0003.png"));
    std::string kept;
    std::ifstream(dir / "cubic3d-0002.png") >> kept;
    EXPECT_EQ(kept, "keep");
    EXPECT_NE(said.find("cubic3d-0003.png"), std::string::npos) << said;
}

TEST_F(PRINTSCREEN, FailureSaysWhyOnOneLine) {
    ASSERT_EQ(OPEN(), GROK);
    // With its directory removed, a new file cannot be created even by root, which a read-only
    // directory would not ensure.
    fs::remove_all(dir);  // the current directory is gone
    ::testing::internal::CaptureStderr();
    KEY(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
    EXPECT_TRUE(KEYS().empty());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("cubic3d: cannot save the screen: ", 0), 0u) << said;
    // The first line break must be the last character, which makes the message exactly one line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST_F(SDLRUN, ClosingTheWindowEndsWithZero) {
    // The block runs in a child process. READKEY has to end the program itself on SDL_QUIT; if it
    // returned, the test would fail.
    EXPECT_EXIT(
        {
            OPEN();
            PUSH(SDL_QUIT);
            READKEY();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SDLRUN, CtrlBreakEndsWith255) {
    EXPECT_EXIT(
        {
            OPEN();
            KEY(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL);
            KEYPRESSED();
        },
        ::testing::ExitedWithCode(255), "");
}

TEST_F(SDLRUN, CancelKeyEndsWith255) {
    EXPECT_EXIT(
        {
            OPEN();
            KEY(SDL_SCANCODE_CANCEL, SDLK_CANCEL);
            DELAY(10);
        },
        ::testing::ExitedWithCode(255), "");
}

TEST_F(SDLRUN, InterruptDuringAKeyWaitEndsWithZero) {
    // raise returns once the signal is handled, and the key wait then ends the program. Death by
    // the signal itself would not count as exit code 0.
    EXPECT_EXIT(
        {
            OPEN();
            raise(SIGINT);
            READKEY();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SDLRUN, TerminateDuringADelayEndsWithZero) {
    // The exit with 1 tells a DELAY that merely returned from one that ended the program with 0.
    EXPECT_EXIT(
        {
            OPEN();
            raise(SIGTERM);
            DELAY(60000);
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SDLRUN, NoVideoDriverIsNoAdapterWithNothingLeftOpen) {
    setenv("SDL_VIDEODRIVER", "nonexistent", 1);
    EXPECT_EQ(OPEN(), GRNOTDETECTED);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// Without a display SDL would fall back to a driver that shows nothing.
TEST_F(SDLRUN, NoDisplayIsNoAdapter) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Asks SDL which driver it picks without a display, then shuts video down again so that OPEN
    // starts from nothing and the SDL_WasInit check means something.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    const std::string fallback = SDL_GetCurrentVideoDriver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (fallback != "offscreen" && fallback != "dummy") {
        GTEST_SKIP() << "this machine has a display without X11 or Wayland: " << fallback;
    }
    EXPECT_EQ(OPEN(), GRNOTDETECTED);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(SDLRUN, NoAudioDeviceIsSilenceNotAFailure) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    ASSERT_EQ(OPEN(), GROK);
    // The sound calls must simply return without a device, and the bell must not turn up as a key.
    SOUND(440);
    DELAY(20);
    NOSOUND();
    BELL();
    EXPECT_TRUE(KEYS().empty());
}

TEST_F(SDLRUN, DelayWaitsRealTime) {
    ASSERT_EQ(OPEN(), GROK);
    const auto start = std::chrono::steady_clock::now();
    DELAY(30);
    // Only the lower bound is checked, since a busy machine can make the wait longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// The local time of day, not the time in Greenwich.
TEST_F(SDLRUN, TimeOfDayIsLocal) {
    // In this notation the sign is reversed: the zone is five and a half hours ahead of Greenwich,
    // so a Greenwich answer would be 19800 seconds off. tzset makes the C library take up the new
    // value.
    setenv("TZ", "XST-5:30", 1);
    tzset();
    const std::time_t now = std::time(nullptr);
    const std::int32_t t = I_TIMEOFDAY();
    std::tm local{};
    localtime_r(&now, &local);
    const int want = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    // I_TIMEOFDAY counts hundredths of a second. If want is 86399 and got is 0 just after
    // midnight, the first remainder below is (0 - 86399 + 86400) % 86400 = 1, which passes.
    const int got = t / 100;
    // One second apart at most, also across midnight.
    EXPECT_LE(std::min((got - want + 86400) % 86400, (want - got + 86400) % 86400), 1)
        << got << " against " << want;
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 8'639'999);
}

// Presenting the core's framebuffer into a renderer of the test's own.
class PRESENTING : public SDLRUN {
  protected:
    void SetUp() override {
        SDLRUN::SetUp();
        ASSERT_EQ(OPEN(), GROK);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Twice 640 by 480 in both directions, so a framebuffer pixel covers a block of two by two
        // here.
        win = SDL_CreateWindow("test", 0, 0, 1280, 960, SDL_WINDOW_HIDDEN);
        ASSERT_NE(win, nullptr);
        ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(ren, nullptr);
        ASSERT_TRUE(I_VIDEOOPEN(v, ren));
        v.PERIOD = std::chrono::hours(1);  // only blocking presents get through the throttle
    }
    void TearDown() override {
        // Undoes SetUp in reverse: v was opened on the renderer, so it is closed before the
        // renderer goes.
        I_VIDEOCLOSE(v);
        SDL_DestroyRenderer(ren);
        SDL_DestroyWindow(win);
        SDLRUN::TearDown();
    }
    std::uint32_t PIXEL(int x, int y) {
        std::uint32_t p = 0;
        const SDL_Rect r{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(ren, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
        // Forces the alpha byte to opaque so that comparisons depend on the colour alone.
        return p | 0xFF000000u;
    }
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    I_VIDEOTYP v;
};

TEST_F(PRESENTING, ShowsTheFramebufferInItsColours) {
    PUTPIXEL(3, 4, 10);
    I_PRESENT(v, false);
    EXPECT_EQ(v.VERSION, SCRVERSION());
    const RGBTYP c = SCRCOLOUR(10);
    // Pixel (3, 4) covers (6, 8) to (7, 9) in the window; (8, 8) already belongs to its untouched
    // neighbour.
    EXPECT_EQ(PIXEL(6, 8), I_ARGB(c.R, c.G, c.B));
    EXPECT_EQ(PIXEL(7, 9), I_ARGB(c.R, c.G, c.B));
    EXPECT_EQ(PIXEL(8, 8), 0xFF000000u);
    // No pixel is written here: a palette change alone has to repaint. The blocking call is needed
    // to pass the one-hour throttle.
    SETRGBPALETTE(10, 63, 0, 0);
    I_PRESENT(v, true);
    EXPECT_EQ(PIXEL(6, 8), I_ARGB(63, 0, 0));
}

TEST_F(PRESENTING, ThrottledUnlessBlockingIsNext) {
    I_PRESENT(v, false);  // the first frame is never held back
    EXPECT_EQ(v.VERSION, SCRVERSION());
    const auto first = v.LAST;
    PUTPIXEL(1, 1, 3);
    I_PRESENT(v, false);
    EXPECT_NE(v.VERSION, SCRVERSION());  // too soon after the last one
    EXPECT_EQ(v.LAST, first);
    I_PRESENT(v, true);
    EXPECT_EQ(v.VERSION, SCRVERSION());
}

TEST_F(PRESENTING, OnlyWhatChangedOrWasExposed) {
    I_PRESENT(v, true);
    const auto first = v.LAST;
    I_PRESENT(v, true);
    // VERSION would be equal either way, so LAST is what shows whether a frame was really
    // presented.
    EXPECT_EQ(v.LAST, first);  // nothing changed
    v.DIRTY = true;
    I_PRESENT(v, true);
    EXPECT_NE(v.LAST, first);
    EXPECT_FALSE(v.DIRTY);
}

TEST_F(PRESENTING, NothingWhileMinimised) {
    I_PRESENT(v, true);
    v.MINIMISED = true;
    PUTPIXEL(1, 1, 3);
    I_PRESENT(v, true);
    // VERSION has to stay behind while minimised; otherwise the change would count as shown and be
    // missing after the window is restored.
    EXPECT_NE(v.VERSION, SCRVERSION());
    v.MINIMISED = false;
    I_PRESENT(v, true);
    EXPECT_EQ(v.VERSION, SCRVERSION());
}

}  // namespace
