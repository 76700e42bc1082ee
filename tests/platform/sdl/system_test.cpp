// The SDL back end under the real platform core, on SDL's dummy video
// driver: the window, events as keys, the keys it keeps for itself, the ways
// the program ends, and presenting the framebuffer.
#include <alsa/asoundlib.h>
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
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/i_backend.h"
#include "platform/panel.h"
#include "platform/present.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_parts.h"
#include "support/program_end.h"
#include "support/skip.h"

namespace {

namespace fs = std::filesystem;

// Drives the SDL back end through the calls the program itself makes. A test sets environment
// variables, then calls open(), which reads them. It pushes synthetic SDL events and lets
// KEYPRESSED, READKEY or DELAY process them, since pushing alone does nothing. Results are read
// from the key bytes, the window, saved files, standard error or, where the program ends, a
// child's exit status. PrintScreen adds a temporary working directory, and Presenting a second
// renderer whose Video the test presents into directly.
class SdlRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // This style runs the test binary afresh for each death test, so the child does not
        // inherit a half-copied state of threads from a plain fork.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The last argument 0 keeps a driver already named in the environment; the dummy is only
        // the default.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // TearDown does not restore the environment, so settings from an earlier test in the same
        // process are cleared here. Without them the program opens full screen.
        unsetenv("CUBIC3D_ADAPTER");
        unsetenv("CUBIC3D_WINDOW");
        unsetenv("CUBIC3D_SCALE");
    }

    // Also runs where graphics never opened or the test has closed them itself, so CLOSEGRAPH has
    // to bear being called again.
    void TearDown() override { CLOSEGRAPH(); }

    // Graphics as the program starts them: the detected adapter and mode.
    static std::int16_t open() {
        std::int16_t driver = 0;
        std::int16_t mode = 0;
        DETECTGRAPH(driver, mode);
        INITGRAPH(driver, mode, "");
        return GRAPHRESULT();
    }

    // The program's window.
    static SDL_Window* window() {
        // SDL 2 has no call that lists windows, so low ids are tried. The title tells the
        // program's window from the one named "test" that Presenting creates. Null means none was
        // found.
        for (Uint32 id = 1; id < 32; ++id) {
            SDL_Window* w = SDL_GetWindowFromID(id);
            if (w != nullptr && std::strcmp(SDL_GetWindowTitle(w), "cubic3d") == 0) {
                return w;
            }
        }
        return nullptr;
    }

    static bool full_screen() {
        // The desktop flag is made of more than one bit and shares one with plain full screen, so
        // the whole mask is compared and not just tested for non-zero.
        return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    }

    // Queues a key-down only; its text, if it would have any, must be pushed separately with
    // text(). A failed ASSERT here leaves this helper, not the calling test.
    static void key(SDL_Scancode key, SDL_Keycode sym, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    static void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event starts zeroed and one byte is held back, so the text stays terminated even
        // when the copy is cut short.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    static void push(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Every key the program can read now.
    static std::vector<std::uint8_t> keys() {
        // The first KEYPRESSED also handles the waiting events, so tests call this even when they
        // expect no key. An extended key adds two bytes, 0 and then its code: F1 gives 0, 59.
        std::vector<std::uint8_t> keys;
        while (KEYPRESSED()) {
            keys.push_back(READKEY());
        }
        return keys;
    }
};

TEST_F(SdlRun, OpensATitledFullScreenWindow) {
    ASSERT_EQ(open(), GROK);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(full_screen());
}

TEST_F(SdlRun, WindowWhenAskedAWholeMultipleOfTheScreen) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    ASSERT_EQ(open(), GROK);
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(full_screen());
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    // The multiple depends on the display's size, so only the shape is checked: 640 x 480 and 1280
    // x 960 both pass.
    EXPECT_EQ(w % 640, 0);
    EXPECT_EQ(h, w * 3 / 4);
}

// A status strip that comes after the window opened (explore mode from the
// picture cycle) gives the window its room, at the picture's scale, and
// takes it back when it goes.
TEST_F(SdlRun, TheWindowGrowsForALaterStrip) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    ASSERT_EQ(open(), GROK);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    ASSERT_EQ(h, w * 3 / 4);
    const int k = w / 640;
    strip_set(std::vector<std::string>(4));
    DELAY(1);
    int w2 = 0;
    int h2 = 0;
    SDL_GetWindowSize(window(), &w2, &h2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h + 40 * k);
    strip_set({});
    DELAY(1);
    SDL_GetWindowSize(window(), &w2, &h2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
}

// The panel that opens after the window (J in explore mode) gives the
// window its room beside the picture, and takes it back when it closes.
TEST_F(SdlRun, TheWindowGrowsForThePanel) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    ASSERT_EQ(open(), GROK);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    const int k = w / 640;
    panel_open(true);
    DELAY(1);
    int w2 = 0;
    int h2 = 0;
    SDL_GetWindowSize(window(), &w2, &h2);
    // The same scale when the desktop holds it, else a smaller one.
    const int k2 = w2 / 1120;
    EXPECT_EQ(w2, 1120 * k2);
    EXPECT_EQ(h2, 480 * k2);
    EXPECT_LE(k2, k);
    panel_open(false);
    DELAY(1);
    SDL_GetWindowSize(window(), &w2, &h2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
}

// The left button reaches the program as the pointer's events, at the
// framebuffer pixel under it, while pointer input is on; the others and
// every button without it give nothing.
TEST_F(SdlRun, TheLeftButtonGivesThePointersEvents) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    ASSERT_EQ(open(), GROK);
    // The pointer is placed on the picture as it was last shown.
    PUTPIXEL(1, 1, 10);
    DELAY(1);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    const auto button = [](Uint32 type, Uint8 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    const auto motion = [](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    const int k = w / 640;
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10 * k, 20 * k);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10 * k, 20 * k);
    EXPECT_TRUE(keys().empty());
    EXPECT_FALSE(pointer_event_waiting());
    pointer_input(true);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10 * k, 20 * k);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10 * k, 20 * k);
    motion(30 * k, 40 * k);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31 * k, 41 * k);
    EXPECT_TRUE(keys().empty());
    using K = PointerEvent::Kind;
    EXPECT_EQ(pointer_event(), (PointerEvent{K::Press, {10, 20}}));
    // The moves of the drag are taken together.
    EXPECT_EQ(pointer_event(), (PointerEvent{K::Drag, {31, 41}}));
    EXPECT_EQ(pointer_event(), (PointerEvent{K::Release, {31, 41}}));
    EXPECT_FALSE(pointer_event());
    pointer_input(false);
}

TEST(SettingSwitch, OnOffInAnyCaseElseNothing) {
    struct SwitchCase {
        const char* value;
        std::optional<bool> on;
    };
    // The whole value has to match: a blank on either side, a leading zero or an extra letter
    // gives nullopt, which is distinct from off.
    const SwitchCase cases[] = {
        {"1", true},          {"yes", true},
        {"YES", true},        {"True", true},
        {"tRUE", true},       {"0", false},
        {"no", false},        {"No", false},
        {"FALSE", false},     {"", false},
        {"2", std::nullopt},  {"on", std::nullopt},
        {"y", std::nullopt},  {" 1", std::nullopt},
        {"1 ", std::nullopt}, {"yes!", std::nullopt},
        {"01", std::nullopt}, {"truee", std::nullopt},
    };
    for (const SwitchCase& c : cases) {
        EXPECT_EQ(setting_switch(c.value), c.on) << '"' << c.value << '"';
    }
}

TEST(SettingScale, FillOrIntegerInAnyCase) {
    EXPECT_EQ(setting_scale(""), ScaleMode::Fill);
    EXPECT_EQ(setting_scale("fill"), ScaleMode::Fill);
    EXPECT_EQ(setting_scale("FILL"), ScaleMode::Fill);
    EXPECT_EQ(setting_scale("integer"), ScaleMode::Integer);
    EXPECT_EQ(setting_scale("Integer"), ScaleMode::Integer);
    for (const char* bad : {"int", "whole", "1", "integer ", "fit"}) {
        EXPECT_EQ(setting_scale(bad), std::nullopt) << bad;
    }
}

TEST_F(SdlRun, WindowSettingInWordsOrDigits) {
    for (const char* value : {"yes", "TRUE", "1"}) {
        setenv("CUBIC3D_WINDOW", value, 1);
        ASSERT_EQ(open(), GROK);
        EXPECT_FALSE(full_screen()) << value;
        // Closing inside the loop makes the next open() start again and read the new value.
        CLOSEGRAPH();
    }
    for (const char* value : {"no", "False", "0", ""}) {
        setenv("CUBIC3D_WINDOW", value, 1);
        ASSERT_EQ(open(), GROK);
        EXPECT_TRUE(full_screen()) << value;
        CLOSEGRAPH();
    }
}

// Held, the window keeps its picture through polls and pauses; shown on
// request, or let go, it shows the framebuffer.
TEST_F(SdlRun, HeldPresentationKeepsTheWindowsPicture) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    ASSERT_EQ(open(), GROK);
    SDL_Renderer* ren = SDL_GetRenderer(window());
    ASSERT_NE(ren, nullptr);
    // Reads one pixel from the middle of the window's own renderer. Alpha is forced to opaque
    // because the target may not store it, and the comparison is about colour only.
    const auto centre = [ren] {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(ren, &w, &h);
        Uint32 p = 0;
        const SDL_Rect r{w / 2, h / 2, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(ren, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
        return p | 0xFF000000u;
    };
    // Draws every row into the framebuffer; whether the window follows is what the test finds out.
    const auto fill = [](std::int16_t colour) {
        SETCOLOR(colour);
        for (std::int16_t y = 0; y <= GETMAXY(); ++y) {
            LINE(0, y, GETMAXX(), y);
        }
    };
    constexpr Uint32 kBlack = 0xFF000000u;
    // Lets the black first frame reach the window before the hold, so the picture being held is
    // known.
    DELAY(1);
    EXPECT_EQ(centre(), kBlack);
    screen_hold(true);
    fill(15);
    KEYPRESSED();
    DELAY(30);
    EXPECT_EQ(centre(), kBlack);
    // Shows the framebuffer once without ending the hold: the black fill that follows does not
    // reach the window until screen_hold(false), which presents at once with no poll between.
    screen_show();
    EXPECT_NE(centre(), kBlack);
    fill(0);
    DELAY(30);
    EXPECT_NE(centre(), kBlack);
    screen_hold(false);
    EXPECT_EQ(centre(), kBlack);
}

TEST_F(SdlRun, NonSquareModeGetsA4To3Window) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    setenv("CUBIC3D_ADAPTER", "ega", 1);
    ASSERT_EQ(open(), GROK);
    ASSERT_EQ(screen_height(), 350);
    KEYPRESSED();  // the first frame sizes the window
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    EXPECT_EQ(w % 640, 0);
    // The 350 lines are stretched to 4:3, so a window 640 wide is 480 high, not 350.
    EXPECT_EQ(h * 4, w * 3);
}

TEST_F(SdlRun, AltEnterTogglesFullScreenAndIsNoKey) {
    setenv("CUBIC3D_WINDOW", "1", 1);
    ASSERT_EQ(open(), GROK);
    int w0 = 0;
    int h0 = 0;
    SDL_GetWindowSize(window(), &w0, &h0);
    key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    // This call handles the queued event, so it has to come before the full-screen check.
    EXPECT_TRUE(keys().empty());
    EXPECT_TRUE(full_screen());
    key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT);
    EXPECT_TRUE(keys().empty());
    EXPECT_FALSE(full_screen());
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    EXPECT_EQ(w, w0);
    EXPECT_EQ(h, h0);
}

// A typed character comes as a key-down and a text event; it is one key.
TEST_F(SdlRun, KeysArriveOnceInQueueOrder) {
    ASSERT_EQ(open(), GROK);
    key(SDL_SCANCODE_A, SDLK_a);
    text("a");
    key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    key(SDL_SCANCODE_T, SDLK_t, KMOD_LSHIFT);
    text("T");
    key(SDL_SCANCODE_F1, SDLK_F1);
    key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    // One text event can carry several characters: the two UTF-8 bytes C3 A9 become the single key
    // byte 0xE9, and x follows as 120.
    text(
        "\xC3\xA9"
        "x");
    key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    // In order: a is 97, Shift alone gives nothing, T is 84, F1 is 0 and 59, Ctrl+C is 3, the text
    // gives 0xE9 and 120, Enter is 13. F1, Ctrl+C and Enter need no text event.
    EXPECT_EQ(keys(), (std::vector<std::uint8_t>{97, 84, 0, 59, 3, 0xE9, 120, 13}));
}

// Alt+letter is an extended key, however the window system sends its text;
// AltGr that types a character gives that character.
TEST_F(SdlRun, AltLetterIsAnExtendedKey) {
    ASSERT_EQ(open(), GROK);
    key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    // Alt+A arrives with text and Alt+D without, yet each gives only 0 and its scan code, 30 and
    // 32. With right Alt, Q gives just the @ of its text. The plain t at the end shows that
    // dropping Alt's text does not carry over to the next key.
    key(SDL_SCANCODE_A, SDLK_a, KMOD_LALT);
    text("a");
    key(SDL_SCANCODE_D, SDLK_d, KMOD_LALT);
    key(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT);
    text("@");
    key(SDL_SCANCODE_T, SDLK_t);
    text("t");
    EXPECT_EQ(keys(), (std::vector<std::uint8_t>{0, 30, 0, 32, '@', 't'}));
}

class PrintScreen : public SdlRun {
  protected:
    void SetUp() override {
        SdlRun::SetUp();
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/c3sdlXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        // Graphics close first, then the process leaves the directory before it is deleted.
        // remove_all accepts a directory that a test has already removed.
        SdlRun::TearDown();
        fs::current_path(old);
        fs::remove_all(dir);
    }
    fs::path dir, old;
};

// Print Screen, and F12 in the same way.
TEST_F(PrintScreen, SavesUnderTheNextFreeNameAndIsNoKey) {
    ASSERT_EQ(open(), GROK);
    std::ofstream(dir / "cubic3d-0002.png") << "keep";
    PUTPIXEL(3, 4, 10);
    ::testing::internal::CaptureStderr();
    key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(strip_take_note(), "screen saved to cubic3d-0001.png");
    key(SDL_SCANCODE_F12, SDLK_F12);
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(strip_take_note(), "screen saved to cubic3d-0003.png");
    EXPECT_EQ(strip_take_note(), std::nullopt);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_regular_file(dir / "cubic3d-0001.png"));
    EXPECT_TRUE(fs::is_regular_file(dir / "cubic3d-0003.png"));
    EXPECT_NE(said.find("cubic3d: screen saved as ./cubic3d-0001.png\n"), std::string::npos)
        << said;
    std::string kept;
    std::ifstream(dir / "cubic3d-0002.png") >> kept;
    EXPECT_EQ(kept, "keep");
    EXPECT_NE(said.find("cubic3d-0003.png"), std::string::npos) << said;
}

TEST_F(PrintScreen, FailureSaysWhyOnOneLine) {
    ASSERT_EQ(open(), GROK);
    // The relative path the picture is saved under can no longer be created, whatever the user's
    // permissions.
    fs::remove_all(dir);  // the current directory is gone
    ::testing::internal::CaptureStderr();
    key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
    EXPECT_TRUE(keys().empty());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("cubic3d: cannot save the screen: ", 0), 0u) << said;
    // The first newline is the last character, so there is exactly one line. Empty output would
    // pass here, as both sides become npos, but the prefix check above rules it out.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// Twenty keys typed ahead: fifteen wait, the rest are lost; Esc typed after
// them still gets in, and Ctrl+Break still ends the program at once.
TEST_F(SdlRun, AFullQueueStillTakesEscAndCtrlBreak) {
    ASSERT_EQ(open(), GROK);
    for (int i = 0; i < 20; ++i) {
        text("x");
    }
    key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    std::vector<std::uint8_t> want(15, 'x');
    want.push_back(27);
    EXPECT_EQ(keys(), want);
    EXPECT_EXIT(end_as_program([&] {
                    for (int i = 0; i < 20; ++i) {
                        text("x");
                    }
                    KEYPRESSED();
                    key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL);
                    KEYPRESSED();
                }),
                ::testing::ExitedWithCode(255), "");
}

// Every way the program ends from the back end, each with its exit code
// and what it says: the window closed, Ctrl+Break and the Cancel key,
// SIGINT during a key wait and SIGTERM during a delay, and a setting the
// back end does not know.
TEST_F(SdlRun, EachWayToEndHasItsExitCode) {
    struct End {
        const char* what;
        const char *setting, *value;  // a setting given first, or null
        void (*then)();               // after the window is open
        int code;
        const char* says;  // a regular expression that standard error matches
    };
    const End ends[] = {
        {"the window closed", nullptr, nullptr,
         [] {
             push(SDL_QUIT);
             READKEY();
         },
         0, ""},
        {"Ctrl+Break", nullptr, nullptr,
         [] {
             key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL);
             KEYPRESSED();
         },
         255, ""},
        {"the Cancel key", nullptr, nullptr,
         [] {
             key(SDL_SCANCODE_CANCEL, SDLK_CANCEL);
             DELAY(10);
         },
         255, ""},
        {"SIGINT during a key wait", nullptr, nullptr,
         [] {
             raise(SIGINT);
             READKEY();
         },
         0, ""},
        {"SIGTERM during a delay", nullptr, nullptr,
         [] {
             raise(SIGTERM);
             DELAY(60000);
             std::exit(1);
         },
         0, ""},
        {"an unknown CUBIC3D_SCALE", "CUBIC3D_SCALE", "whole", [] { std::exit(1); }, 2,
         "^cubic3d: CUBIC3D_SCALE must be fill or integer\n$"},
        {"an unknown CUBIC3D_WINDOW", "CUBIC3D_WINDOW", "window", [] { std::exit(1); }, 2,
         "^cubic3d: CUBIC3D_WINDOW must be 1, 0, yes, no, true or false\n$"},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.what);
        EXPECT_EXIT(end_as_program([&] {
                        if (e.setting != nullptr) {
                            setenv(e.setting, e.value, 1);
                        }
                        open();
                        e.then();
                    }),
                    ::testing::ExitedWithCode(e.code), e.says);
    }
}

TEST_F(SdlRun, NoVideoDriverIsNoAdapterWithNothingLeftOpen) {
    setenv("SDL_VIDEODRIVER", "nonexistent", 1);
    EXPECT_EQ(open(), GRNOTDETECTED);
    // SDL counts starts of a subsystem, so zero shows that the failed open() gave back any it had
    // made.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// Without a display SDL would fall back to a driver that shows nothing.
TEST_F(SdlRun, NoDisplayIsNoAdapter) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    const std::string fallback = SDL_GetCurrentVideoDriver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (fallback != "offscreen" && fallback != "dummy") {
        C3_SKIP("this machine has a display without X11 or Wayland: " << fallback);
    }
    EXPECT_EQ(open(), GRNOTDETECTED);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(SdlRun, NoAudioDeviceIsSilenceNotAFailure) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    ASSERT_EQ(open(), GROK);
    SOUND(440);
    DELAY(20);
    NOSOUND();
    bell();
    EXPECT_TRUE(keys().empty());
}

// Without a sound card the ALSA library would write eight lines about it on
// every start; the program runs silently instead. What ALSA says afterwards
// is its own again. An empty ALSA configuration stands for the missing card.
TEST_F(SdlRun, NoSoundCardIsSilentOnStandardError) {
    char config[] = "/tmp/c3alsaXXXXXX";
    const int fd = mkstemp(config);
    ASSERT_GE(fd, 0);
    close(fd);
    // Replaces ALSA's global configuration with the empty file, so the device "default" is not
    // defined.
    setenv("ALSA_CONFIG_PATH", config, 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(open(), GROK);
    bell();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    CLOSEGRAPH();
    ::testing::internal::CaptureStderr();
    // Calls ALSA directly after CLOSEGRAPH: the failed open must write its usual message again,
    // which shows the silencing was undone.
    snd_pcm_t* pcm = nullptr;
    EXPECT_LT(snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0), 0);
    const std::string later = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(later.find("ALSA lib"), std::string::npos) << later;
    unsetenv("ALSA_CONFIG_PATH");
    unlink(config);
}

TEST_F(SdlRun, DelayWaitsRealTime) {
    ASSERT_EQ(open(), GROK);
    const auto start = std::chrono::steady_clock::now();
    DELAY(30);
    // Only the lower bound is checked, since a busy machine can make any delay longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// The local time of day, not the time in Greenwich.
TEST_F(SdlRun, TimeOfDayIsLocal) {
    // POSIX reverses the sign, so this zone is 5 h 30 min ahead of UTC. The half hour also exposes
    // a result that is right only in whole hours.
    setenv("TZ", "XST-5:30", 1);
    tzset();
    const std::time_t now = std::time(nullptr);
    const std::int32_t t = backend_time_of_day();
    std::tm local{};
    localtime_r(&now, &local);
    const int want = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    // The back end counts hundredths of a second, at most 86400 * 100 - 1. The difference is taken
    // around the day: with want 86399 and got 0, (0 - 86399 + 86400) % 86400 is 1.
    const int got = t / 100;
    // One second apart at most, also across midnight.
    EXPECT_LE(std::min((got - want + 86400) % 86400, (want - got + 86400) % 86400), 1)
        << got << " against " << want;
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 8'639'999);
}

// Presenting the core's framebuffer into a renderer of the test's own.
class Presenting : public SdlRun {
  protected:
    void SetUp() override {
        SdlRun::SetUp();
        ASSERT_EQ(open(), GROK);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Twice 640 x 480 each way, so a framebuffer pixel of that mode covers 2 x 2 output
        // pixels.
        win = SDL_CreateWindow("test", 0, 0, 1280, 960, SDL_WINDOW_HIDDEN);
        ASSERT_NE(win, nullptr);
        ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(ren, nullptr);
        ASSERT_TRUE(video_open(v, ren));
        v.period = std::chrono::hours(1);  // only blocking presents get through the throttle
    }
    void TearDown() override {
        // Goes before the renderer is destroyed, because SDL textures do not outlive their
        // renderer.
        video_close(v);
        SDL_DestroyRenderer(ren);
        SDL_DestroyWindow(win);
        SdlRun::TearDown();
    }
    std::uint32_t pixel(int x, int y) {
        std::uint32_t p = 0;
        const SDL_Rect r{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(ren, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
        return p | 0xFF000000u;
    }
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    Video v;
};

TEST_F(Presenting, ShowsTheFramebufferInItsColours) {
    PUTPIXEL(3, 4, 10);
    present(v, false);
    EXPECT_EQ(v.version, screen_version());
    const Rgb c = screen_colour(10);
    // Framebuffer pixel (3, 4) covers output columns 6 to 7 and rows 8 to 9; (8, 8) already
    // belongs to its black neighbour (4, 4).
    EXPECT_EQ(pixel(6, 8), pack_argb(c.r, c.g, c.b));
    EXPECT_EQ(pixel(7, 9), pack_argb(c.r, c.g, c.b));
    EXPECT_EQ(pixel(8, 8), 0xFF000000u);
    // Changes only the colour, not a pixel index, and must still cause a new frame. The present
    // has to be blocking, as the period is an hour.
    SETRGBPALETTE(10, 63, 0, 0);
    present(v, true);
    EXPECT_EQ(pixel(6, 8), pack_argb(63, 0, 0));
}

TEST_F(Presenting, ThrottledUnlessBlockingIsNext) {
    present(v, false);  // the first frame is never held back
    EXPECT_EQ(v.version, screen_version());
    const auto first = v.last;
    PUTPIXEL(1, 1, 3);
    present(v, false);
    EXPECT_NE(v.version, screen_version());  // too soon after the last one
    // A present that is held back leaves the time of the last frame alone, so repeated tries do
    // not push the next one further off.
    EXPECT_EQ(v.last, first);
    present(v, true);
    EXPECT_EQ(v.version, screen_version());
}

TEST_F(Presenting, OnlyWhatChangedOrWasExposed) {
    present(v, true);
    const auto first = v.last;
    present(v, true);
    EXPECT_EQ(v.last, first);  // nothing changed
    // Marks the window as exposed: the unchanged frame is drawn once more and the mark is cleared.
    v.dirty = true;
    present(v, true);
    EXPECT_NE(v.last, first);
    EXPECT_FALSE(v.dirty);
}

TEST_F(Presenting, NothingWhileMinimised) {
    present(v, true);
    v.minimised = true;
    PUTPIXEL(1, 1, 3);
    present(v, true);
    // The version stays behind while minimised, even for a blocking present, so the change is
    // still shown after restoring without any new drawing.
    EXPECT_NE(v.version, screen_version());
    v.minimised = false;
    present(v, true);
    EXPECT_EQ(v.version, screen_version());
}

}  // namespace
