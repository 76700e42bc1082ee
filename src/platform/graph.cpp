// Graphics core: adapter emulation, entering and leaving graphics mode, the
// colour table, and read access to the framebuffer for back ends.
//
// Adapters. DETECTGRAPH reports a VGA (640 x 480, 16 colours) unless the
// environment variable CUBIC3D_ADAPTER names another adapter to emulate:
//
//   vga   VGA (9),      mode VGAHI (2):      640 x 480, 16 colours
//   ega   EGA (3),      mode EGAHI (1):      640 x 350, 16 colours
//   cga   CGA (1),      mode CGAHI (4):      640 x 200,  2 colours
//                       (mode CGAC0 (0):     320 x 200,  4 colours)
//   herc  HERCMONO (7), mode HERCMONOHI (0): 720 x 348,  2 colours
//
// The names are taken in any letter case; an empty value counts as unset.
// Any other value ends the program with exit code 2 before graphics start.
// INITGRAPH accepts each of these drivers with the modes listed, whatever
// adapter is emulated; another driver number fails with GRNOTDETECTED and
// another mode with GRINVALIDMODE. screen_custom makes DETECTGRAPH report a VGA
// whose screen has the custom size.
//
// Colours. The framebuffer keeps each colour index as it was drawn (the low
// four bits of the colour). What an index shows depends on the adapter:
//
//   16-colour modes  index i shows colour-table entry map[i] (SETPALETTE),
//                    whose colour SETRGBPALETTE sets; after INITGRAPH the
//                    table holds the standard 16 PC colours and map[i] = i.
//   CGAC0            the fixed colours of CGA palette 0: 0 is black, and a
//                    non-zero index i shows colour 1 + (i - 1) mod 3, that
//                    is green, red, brown, green, ...; so every index drawn
//                    stays visible.
//   CGAHI, HERCMONO  0 is black, every non-zero index is white.
//
// The fixed-colour adapters have no colour table: SETPALETTE and
// SETRGBPALETTE change nothing on them.
#include "platform/graph.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "platform/core.h"
#include "platform/graphstate.h"
#include "platform/i_backend.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/settings.h"

GraphState graph;

namespace {

struct GraphMode {
    std::int16_t driver, mode;
    int w, h;
    std::int16_t max_colour;
    ColourModel colours;
    bool nonsquare;
};

constexpr GraphMode kModes[] = {
    {VGA, VGAHI, 640, 480, 15, ColourModel::Table, false},
    {EGA, EGAHI, 640, 350, 15, ColourModel::Table, true},
    {CGA, CGAC0, 320, 200, 3, ColourModel::CgaC0, true},
    {CGA, CGAHI, 640, 200, 1, ColourModel::Mono, true},
    {HERCMONO, HERCMONOHI, 720, 348, 1, ColourModel::Mono, true},
};

struct AdapterName {
    std::string_view name;
    std::int16_t driver, mode;
};

constexpr AdapterName kAdapterNames[] = {
    {"vga", VGA, VGAHI},
    {"ega", EGA, EGAHI},
    {"cga", CGA, CGAHI},
    {"herc", HERCMONO, HERCMONOHI},
};

// The standard 16 colours of the PC, 0 ... 63 components.
constexpr Rgb kPcColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr Rgb kCgaC0Colours[4] = {{0, 0, 0}, {0, 42, 0}, {42, 0, 0}, {42, 21, 0}};
constexpr Rgb kBlack = {0, 0, 0}, kWhite = {63, 63, 63};

// A custom screen can have at most 32768 pixels across and down, so that
// GETMAXX and GETMAXY fit.
constexpr int kCustomMax = 32768;

std::int16_t pending = GROK;
std::string failure_reason;      // why the last INITGRAPH failed, empty when it did not
int custom_w = 0, custom_h = 0;  // 0: no custom screen

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != b[i]) {
            return false;
        }
    }
    return true;
}

// The driver directory: empty, or an existing directory. We keep no driver
// files, so an existing directory is all that is asked for; a path with a
// NUL byte in it names no directory at all. Empty when it will do, else why not.
std::string driver_dir_fault(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    if (path.find('\0') != std::string::npos) {
        return "the name of the directory holds a NUL byte";
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return "the directory " + path + " does not exist";
        }
        return "cannot use the directory " + path + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return path + " is not a directory";
    }
    return {};
}

void fail_start(std::int16_t code, std::string reason) {
    pending = code;
    failure_reason = std::move(reason);
}

const GraphMode* find_mode(std::int16_t driver, std::int16_t mode) {
    for (const GraphMode& m : kModes) {
        if (m.driver == driver && m.mode == mode) {
            return &m;
        }
    }
    return nullptr;
}

bool known_driver(std::int16_t driver) {
    for (const GraphMode& m : kModes) {
        if (m.driver == driver) {
            return true;
        }
    }
    return false;
}

void changed() {
    ++graph.version;
}

// The adapter of CUBIC3D_ADAPTER's value: VGA for none.
std::optional<AdapterName> adapter_named(std::string_view name) {
    if (name.empty()) {
        return kAdapterNames[0];
    }
    for (const AdapterName& a : kAdapterNames) {
        if (same_name(name, a.name)) {
            return a;
        }
    }
    return std::nullopt;
}

}  // namespace

void DETECTGRAPH(std::int16_t& driver, std::int16_t& mode) {
    if (custom_w > 0) {
        driver = VGA;
        mode = VGAHI;
        return;
    }
    const AdapterName a = setting_or_exit(setting("CUBIC3D_ADAPTER"), adapter_named);
    driver = a.driver;
    mode = a.mode;
}

void INITGRAPH(std::int16_t& driver, std::int16_t& mode, const std::string& path) {
    if (graph.open) {
        CLOSEGRAPH();
    }
    if (!known_driver(driver)) {
        fail_start(GRNOTDETECTED, "there is no graphics driver " + std::to_string(driver));
        return;
    }
    if (std::string fault = driver_dir_fault(path); !fault.empty()) {
        fail_start(GRFILENOTFOUND, std::move(fault));
        return;
    }
    const GraphMode* m = find_mode(driver, mode);
    if (m == nullptr) {
        fail_start(GRINVALIDMODE, "graphics driver " + std::to_string(driver) + " has no mode " +
                                      std::to_string(mode));
        return;
    }
    GraphMode use = *m;
    if (custom_w > 0 && driver == VGA && mode == VGAHI) {
        if (custom_w > kCustomMax || custom_h > kCustomMax) {
            fail_start(GRINVALIDMODE, "a screen can be at most " + std::to_string(kCustomMax) +
                                          " pixels across and down");
            return;
        }
        use.w = custom_w;
        use.h = custom_h;
        use.nonsquare = false;
    }
    std::vector<std::uint8_t> pix;
    try {
        pix.assign(static_cast<std::size_t>(use.w) * static_cast<std::size_t>(use.h), 0);
    } catch (const std::bad_alloc&) {
        fail_start(GRNOLOADMEM, "not enough memory for the screen");
        return;
    }
    const std::int16_t opened = backend_open(use.w, use.h, use.nonsquare);
    if (opened != GROK) {
        const std::string why = backend_open_failure();
        fail_start(opened, "no display could be opened" + (why.empty() ? "" : ": " + why));
        return;
    }
    graph.open = true;
    graph.w = use.w;
    graph.h = use.h;
    graph.pix = std::move(pix);
    graph.max_colour = use.max_colour;
    graph.colour = colour_index(use.max_colour);
    graph.colours = use.colours;
    graph.nonsquare = use.nonsquare;
    for (int i = 0; i < 16; ++i) {
        graph.map[i] = static_cast<std::uint8_t>(i);
        graph.table[i] = kPcColours[i];
    }
    changed();
    pending = GROK;
    failure_reason.clear();
}

std::string init_failure_reason() {
    return failure_reason;
}

std::int16_t GRAPHRESULT() {
    const std::int16_t code = pending;
    pending = GROK;
    return code;
}

// Every CLOSEGRAPH reaches the back end, also with graphics closed already,
// so that a headless run counts each call the program makes.
void CLOSEGRAPH() {
    backend_close();
    if (graph.open) {
        graph.open = false;
        graph.w = 0;
        graph.h = 0;
        graph.pix = {};
        changed();
    }
}

std::int16_t GETMAXX() {
    return static_cast<std::int16_t>(graph.w - 1);
}
std::int16_t GETMAXY() {
    return static_cast<std::int16_t>(graph.h - 1);
}
std::int16_t get_max_colour() {
    return graph.max_colour;
}

void SETPALETTE(std::int16_t index, std::int16_t entry) {
    if (graph.colours != ColourModel::Table || index < 0 || index > graph.max_colour || entry < 0 ||
        entry > 15) {
        return;
    }
    graph.map[index] = static_cast<std::uint8_t>(entry);
    changed();
}

// Components keep their low six bits, as the colour registers do.
void SETRGBPALETTE(std::int16_t entry, std::int16_t r, std::int16_t g, std::int16_t b) {
    if (graph.colours != ColourModel::Table || entry < 0 || entry > 15) {
        return;
    }
    graph.table[entry] = {static_cast<std::uint8_t>(r & 63), static_cast<std::uint8_t>(g & 63),
                          static_cast<std::uint8_t>(b & 63)};
    changed();
}

int screen_width() {
    return graph.w;
}
int screen_height() {
    return graph.h;
}
const std::uint8_t* screen_pixels() {
    return graph.pix.data();
}

std::uint8_t screen_pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= graph.w || y >= graph.h) {
        return 0;
    }
    return graph.pix[static_cast<std::size_t>(y) * static_cast<std::size_t>(graph.w) +
                     static_cast<std::size_t>(x)];
}

Rgb screen_colour(int index) {
    if (index < 0 || index > 15) {
        return kBlack;
    }
    switch (graph.colours) {
        case ColourModel::Table:
            return graph.table[graph.map[index]];
        case ColourModel::CgaC0:
            return index == 0 ? kBlack : kCgaC0Colours[1 + (index - 1) % 3];
        case ColourModel::Mono:
            return index == 0 ? kBlack : kWhite;
    }
    return kBlack;
}

std::uint64_t screen_version() {
    return graph.version;
}
bool screen_nonsquare() {
    return graph.nonsquare;
}

void screen_custom(int w, int h) {
    if (w > 0 && h > 0) {
        custom_w = w;
        custom_h = h;
    } else {
        custom_w = 0;
        custom_h = 0;
    }
}

void graph_reset() {
    const std::uint64_t version = graph.version;
    graph = GraphState{};
    graph.version = version + 1;
    pending = GROK;
    failure_reason.clear();
    custom_w = 0;
    custom_h = 0;
}
