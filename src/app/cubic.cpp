// The program: start-up, one pass per picture with its command wait, and
// shut-down.
#include "app/cubic.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/drawing_settings.h"
#include "app/explore_mode.h"
#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/consts.h"
#include "common/echo.h"
#include "common/fixed.h"
#include "common/licence.h"
#include "common/state.h"
#include "common/usage_text.h"
#include "explore/share.h"
#include "keywait/getch.h"
#include "params/getparams.h"
#include "params/picture_file.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "render/context.h"
#include "stopwatch/timer.h"

namespace {

// A key of the picture cycle and what it does, for the usage.
struct KeyHelp {
    std::string_view key, help;
};

constexpr KeyHelp kKeyHelp[] = {
    {"Enter", "next picture; during drawing: stop the drawing"},
    {"Esc, Ctrl-C", "end the program; during drawing: stop the drawing"},
    {"A", "erase everything but the plotted points"},
    {"T", "hide the drawing time"},
    {"Space", "pause; Space again goes on"},
    {"D",
     "demo mode on or off: after 10 seconds without a key the grid is erased, after 10 "
     "more the next picture starts"},
    {"Print Screen, F12",
     "save the screen as cubic3d-0001.png, ... in the current directory (never overwrites a "
     "file)"},
    {"E", "explore mode from the picture on the screen; Esc there comes back"},
    {"Alt+Enter", "window or full screen"},
    {"Ctrl+Break", "end the program at once (exit code 255)"},
};

// What the options at the front of the command line ask for.
struct StartOptions {
    int picture = 0;  // --picture N: the first picture; 0: not given
    bool explore = false;
    std::optional<ExploreView> view;  // --view TEXT
};

// An option of the program, before the driver directory. Adding one is a
// row here, plus its .TP entry under OPTIONS in packaging/cubic3d.6 (a test
// checks both against each other).
struct ProgramOption {
    std::string_view name;   // "--pictures"
    std::string_view value;  // what follows it ("FILE"), or empty: a switch
    bool alone;              // a command of its own: the rest of the line is ignored
    std::string_view help;   // for the usage, broken into lines there
    // Takes the value; returns the exit code to end the program with, or
    // nothing to go on.
    std::optional<int> (*take)(std::string_view value, StartOptions& start);
};

std::optional<int> show_help(std::string_view, StartOptions&);
std::optional<int> show_version(std::string_view, StartOptions&);
std::optional<int> take_picture_file(std::string_view path, StartOptions&);
std::optional<int> take_picture(std::string_view number, StartOptions& start);
std::optional<int> take_explore(std::string_view, StartOptions& start);
std::optional<int> take_view(std::string_view text, StartOptions& start);

constexpr ProgramOption kOptions[] = {
    {"--pictures", "FILE", false,
     "draw the pictures of the picture file FILE (TOML, cubic3d-pictures(5)) instead of the "
     "seven built-in ones; cubic3d-render --list-pictures prints those in this format. A bad "
     "file ends the program with exit code 2 and a line FILE:LINE: what is wrong for each "
     "of its mistakes.",
     take_picture_file},
    // After --pictures: N is checked against the file's pictures.
    {"--picture", "N", false, "start at picture N (of the seven, or of the file)", take_picture},
    {"--explore", "", false,
     "explore mode: move through the space from that picture by keys and the mouse, each "
     "view drawn at once; H shows the keys, S saves the view to cubic3d-views.toml, Esc ends",
     take_explore},
    // After --picture: the caption's number, where the text names none.
    {"--view", "TEXT", false,
     "explore mode at the view TEXT: the keys of a picture file's [[picture]] table, one "
     "\"key = value\" a line (a table of cubic3d-views.toml will do), or the page's address "
     "with the view after its #; a bad view ends the program with exit code 2",
     take_view},
    {"--help", "", true, "show this and do nothing else", show_help},
    {"--version", "", true, "show the version and do nothing else", show_version},
};

constexpr std::size_t kColumn = 19;         // where the help of an option or key starts
constexpr std::size_t kSettingColumn = 37;  // where the help of a setting starts

// The usage text: the options, the keys and the settings of the tables.
std::string usage() {
    std::string u = "Usage: cubic3d";
    for (const ProgramOption& o : kOptions) {
        if (!o.alone) {
            u.append(" [").append(o.name).append(o.value.empty() ? "" : " ").append(o.value);
            u.append("]");
        }
    }
    u += " [DRIVERDIR]\n       cubic3d";
    std::string_view bar = " ";
    for (const ProgramOption& o : kOptions) {
        if (o.alone) {
            u.append(bar).append(o.name);
            bar = " | ";
        }
    }
    u += "\n\n"
         "Draws seven pictures of slices through the parameter space of the cubic\n"
         "polynomials f(u) = u^3 - 3a^2 u + b, one after the other.\n\n";
    for (const ProgramOption& o : kOptions) {
        if (!o.alone) {
            std::string left(o.name);
            left.append(o.value.empty() ? "" : " ").append(o.value);
            u += usage_row(left, o.help, kColumn);
        }
    }
    u += usage_row("DRIVERDIR",
                   "directory of the graphics driver files (default: the current directory); "
                   "further arguments are ignored",
                   kColumn);
    u += "\nKeys:\n";
    for (const KeyHelp& k : kKeyHelp) {
        u += usage_row(k.key, k.help, kColumn);
    }
    u += "  Letters work in lower case too; every other key rings the bell.\n"
         "\nSettings (environment):\n";
    for (const Setting& s : kSettings) {
        std::string left(s.name);
        left.append("=").append(s.values);
        u += usage_row(left, s.help, kSettingColumn);
    }
    return u;
}

std::optional<int> show_help(std::string_view, StartOptions&) {
    const std::string text = usage();
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        console_line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return 0;
}

std::optional<int> show_version(std::string_view, StartOptions&) {
    console_line("cubic3d " C3_VERSION);
    for (const std::string_view line : kLicence) {
        console_line(line);
    }
    return 0;
}

// --pictures FILE: the file's pictures go to once_state.pictures. A bad
// file ends the program before anything is drawn.
std::optional<int> take_picture_file(std::string_view path, StartOptions&) {
    PictureFile file = read_picture_file(std::string(path));
    if (!file.error.empty()) {
        std::fprintf(stderr, "%s\n", file.error.c_str());
        return 2;
    }
    once_state.pictures = std::move(file.pictures);
    return std::nullopt;
}

// --picture N: a number from 1 to the pictures there are (the seven, or
// those of the file), said in one line otherwise.
std::optional<int> take_picture(std::string_view number, StartOptions& start) {
    const int count = static_cast<int>(std::ssize(picture_list()));
    int n = 0;
    for (const char c : number) {
        if (c < '0' || c > '9' || n > count || (n == 0 && c == '0')) {
            n = 0;
            break;
        }
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > count) {
        std::fprintf(stderr, "cubic3d: --picture must be a number from 1 to %d, not \"%s\"\n",
                     count, echo_value(number).c_str());
        return 2;
    }
    start.picture = n;
    return std::nullopt;
}

std::optional<int> take_explore(std::string_view, StartOptions& start) {
    start.explore = true;
    return std::nullopt;
}

// --view TEXT: explore mode at that view, the caption's number from the
// text, else from --picture, else 1.
std::optional<int> take_view(std::string_view text, StartOptions& start) {
    const SharedView v = read_view(text);
    if (!v.error.empty()) {
        std::fprintf(stderr, "%s\n", v.error.c_str());
        return 2;
    }
    start.view = ExploreView{v.view, v.picture > 0 ? v.picture : std::max(start.picture, 1)};
    return std::nullopt;
}

// A wrong command line: why, then the usage, on standard error; exit code 2.
int bad_arguments(const std::string& why) {
    std::fprintf(stderr, "cubic3d: %s\n%s", why.c_str(), usage().c_str());
    return 2;
}

// The options at the front of the command line, each taken by its row; the
// driver directory is then argument 1. First the shape of the command line
// (every option known, once, with its value), then the values, in the order
// of the table; an option alone (--help) is taken where it stands. Returns
// the exit code to end the program with, or nothing to go on.
std::optional<int> take_options(int argc, char** argv, StartOptions& start) {
    runtime_args(argc, argv);
    constexpr std::size_t kCount = std::size(kOptions);
    bool seen[kCount] = {};
    std::string_view values[kCount];
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view a = argv[i];
        const auto o = std::find_if(std::begin(kOptions), std::end(kOptions),
                                    [a](const ProgramOption& row) { return row.name == a; });
        if (o == std::end(kOptions)) {
            break;
        }
        const std::size_t row = static_cast<std::size_t>(o - kOptions);
        if (o->alone) {
            const std::optional<int> end = o->take({}, start);
            // A full disk or a closed standard output is no success.
            if (const std::string why = console_write_failure(); !why.empty()) {
                std::fprintf(stderr, "cubic3d: cannot write to standard output: %s\n", why.c_str());
                return 1;
            }
            return end.value_or(0);
        }
        if (seen[row]) {
            return bad_arguments(std::string(a) + " is given twice");
        }
        seen[row] = true;
        if (!o->value.empty()) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return bad_arguments(std::string(a) + " needs " +
                                     (o->value == "FILE" ? "a file name" : "a value"));
            }
            values[row] = argv[++i];
        }
    }
    // What looks like an option and is none is refused, unless it is the
    // name of a directory, which the driver directory may be.
    if (i < argc && argv[i][0] == '-') {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) {
            return bad_arguments("unknown option " + echo_value(argv[i]));
        }
    }
    for (std::size_t row = 0; row < kCount; ++row) {
        if (seen[row]) {
            if (const std::optional<int> end = kOptions[row].take(values[row], start)) {
                return end;
            }
        }
    }
    std::vector<char*> rest = {argv[0]};
    rest.insert(rest.end(), argv + i, argv + argc);
    runtime_args(static_cast<int>(rest.size()), rest.data());
    return std::nullopt;
}

// a ... z become A ... Z; no other character changes.
std::uint8_t up_case(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// The wait after a picture: the first GETCH defaults to A, so that demo mode
// erases the grid ten seconds after the picture, and every further one to
// Enter, which moves on to the next picture. Ends on Enter or Esc, or after
// explore mode (E, with the drawing settings) with true: the picture is to
// be drawn again.
bool command_wait(const DrawingSettings& settings) {
    std::uint8_t CHDEF = 'A';
    do {
        GETCH(CHDEF);
        CHDEF = CR;
        switch (up_case(run_state.CH)) {
            case 0:
            case CR:
            case ESC:
                break;
            case 'A':
                AXISERASE();
                break;
            case 'T':
                TIMER(TimerMode::Hide);
                break;
            case 'E':
                explore_from_cycle(settings, run_state.PICNUM);
                run_state.CH = 0;
                return true;
            default:
                bell();
                break;
        }
    } while (run_state.CH != CR && run_state.CH != ESC);
    return false;
}

}  // namespace

int cubic_main(int argc, char** argv) {
    StartOptions start;
    if (const std::optional<int> end = take_options(argc, argv, start)) {
        return *end;
    }
    // Read by the picture cycle too, which draws without them (but for E):
    // a bad value ends every run alike, before anything opens.
    const DrawingSettings settings = drawing_settings();
    if (start.explore || start.view) {
        return explore_main(settings, start.picture, start.view);
    }
    PROGINIT();
    // Seven different pictures, one after the other: nothing to take from
    // the picture before.
    DrawingOptions cycle_drawing;
    cycle_drawing.threads = once_state.threads;
    DrawingContext ctx(cycle_drawing);
    run_state.PICNUM = narrow16(start.picture);
    do {
        picture_pass(ctx);
        // The end-of-picture beep, after a finished or a stopped drawing alike.
        SOUND(440);
        DELAY(50);
        NOSOUND();
        if (!command_wait(settings)) {
            run_state.PICNUM = narrow16(run_state.PICNUM + 1);
        }
    } while (run_state.CH != ESC);
    PROGEXIT();
    return 0;
}
