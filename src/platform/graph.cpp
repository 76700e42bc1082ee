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
// another mode with GRINVALIDMODE. SCRCUSTOM makes DETECTGRAPH report a VGA
// whose screen has the custom size.
//
// Colours. The framebuffer keeps each colour index as it was drawn (the low
// four bits of the colour). What an index shows depends on the adapter:
//
//   16-colour modes  index i shows colour-table entry MAP[i] (SETPALETTE),
//                    whose colour SETRGBPALETTE sets; after INITGRAPH the
//                    table holds the standard 16 PC colours and MAP[i] = i.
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

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "platform/core.h"
#include "platform/graphstate.h"
#include "platform/i_backend.h"
#include "platform/runtime.h"
#include "platform/screen.h"

GRAPHTYP GRAPH;

namespace {

struct MODETYP {
    std::int16_t DRIVER, MODE;
    int W, H;
    std::int16_t MAXCOLOR;
    COLOURSTYP COLOURS;
    bool NONSQUARE;
};

constexpr MODETYP MODES[] = {
    {VGA, VGAHI, 640, 480, 15, COLOURSTYP::TABLE, false},
    {EGA, EGAHI, 640, 350, 15, COLOURSTYP::TABLE, true},
    {CGA, CGAC0, 320, 200, 3, COLOURSTYP::CGAC0, true},
    {CGA, CGAHI, 640, 200, 1, COLOURSTYP::MONO, true},
    {HERCMONO, HERCMONOHI, 720, 348, 1, COLOURSTYP::MONO, true},
};

struct ADAPTERNAMETYP {
    std::string_view NAME;
    std::int16_t DRIVER, MODE;
};

constexpr ADAPTERNAMETYP ADAPTERNAMES[] = {
    {"vga", VGA, VGAHI},
    {"ega", EGA, EGAHI},
    {"cga", CGA, CGAHI},
    {"herc", HERCMONO, HERCMONOHI},
};

// The standard 16 colours of the PC, 0 ... 63 components.
constexpr RGBTYP PCCOLOURS[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr RGBTYP CGAC0COLOURS[4] = {{0, 0, 0}, {0, 42, 0}, {42, 0, 0}, {42, 21, 0}};
constexpr RGBTYP BLACK = {0, 0, 0}, WHITE = {63, 63, 63};

// A custom screen can have at most 32768 pixels across and down, so that
// GETMAXX and GETMAXY fit.
constexpr int CUSTOMMAX = 32768;

std::int16_t PENDING = GROK;
int CUSTOMW = 0, CUSTOMH = 0;  // 0: no custom screen

bool SAMENAME(std::string_view a, std::string_view b) {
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
// NUL byte in it names no directory at all.
bool DRIVERDIROK(const std::string& path) {
    if (path.empty()) {
        return true;
    }
    if (path.find('\0') != std::string::npos) {
        return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const MODETYP* FINDMODE(std::int16_t driver, std::int16_t mode) {
    for (const MODETYP& m : MODES) {
        if (m.DRIVER == driver && m.MODE == mode) {
            return &m;
        }
    }
    return nullptr;
}

bool KNOWNDRIVER(std::int16_t driver) {
    for (const MODETYP& m : MODES) {
        if (m.DRIVER == driver) {
            return true;
        }
    }
    return false;
}

void CHANGED() {
    ++GRAPH.VERSION;
}

}  // namespace

void DETECTGRAPH(std::int16_t& driver, std::int16_t& mode) {
    if (CUSTOMW > 0) {
        driver = VGA;
        mode = VGAHI;
        return;
    }
    const char* env = std::getenv("CUBIC3D_ADAPTER");
    const std::string_view name = env != nullptr ? env : "";
    if (name.empty()) {
        driver = VGA;
        mode = VGAHI;
        return;
    }
    for (const ADAPTERNAMETYP& a : ADAPTERNAMES) {
        if (SAMENAME(name, a.NAME)) {
            driver = a.DRIVER;
            mode = a.MODE;
            return;
        }
    }
    std::fprintf(stderr, "cubic3d: CUBIC3D_ADAPTER must be vga, ega, cga or herc\n");
    HALT(2);
}

void INITGRAPH(std::int16_t& driver, std::int16_t& mode, const std::string& path) {
    if (GRAPH.OPEN) {
        CLOSEGRAPH();
    }
    if (!KNOWNDRIVER(driver)) {
        PENDING = GRNOTDETECTED;
        return;
    }
    if (!DRIVERDIROK(path)) {
        PENDING = GRFILENOTFOUND;
        return;
    }
    const MODETYP* m = FINDMODE(driver, mode);
    if (m == nullptr) {
        PENDING = GRINVALIDMODE;
        return;
    }
    MODETYP use = *m;
    if (CUSTOMW > 0 && driver == VGA && mode == VGAHI) {
        if (CUSTOMW > CUSTOMMAX || CUSTOMH > CUSTOMMAX) {
            PENDING = GRINVALIDMODE;
            return;
        }
        use.W = CUSTOMW;
        use.H = CUSTOMH;
        use.NONSQUARE = false;
    }
    std::vector<std::uint8_t> pix;
    try {
        pix.assign(static_cast<std::size_t>(use.W) * static_cast<std::size_t>(use.H), 0);
    } catch (const std::bad_alloc&) {
        PENDING = GRNOLOADMEM;
        return;
    }
    const std::int16_t opened = I_OPEN(use.W, use.H, use.NONSQUARE);
    if (opened != GROK) {
        PENDING = opened;
        return;
    }
    GRAPH.OPEN = true;
    GRAPH.W = use.W;
    GRAPH.H = use.H;
    GRAPH.PIX = std::move(pix);
    GRAPH.MAXCOLOR = use.MAXCOLOR;
    GRAPH.COLOUR = COLOURINDEX(use.MAXCOLOR);
    GRAPH.COLOURS = use.COLOURS;
    GRAPH.NONSQUARE = use.NONSQUARE;
    for (int i = 0; i < 16; ++i) {
        GRAPH.MAP[i] = static_cast<std::uint8_t>(i);
        GRAPH.TABLE[i] = PCCOLOURS[i];
    }
    CHANGED();
    PENDING = GROK;
}

std::int16_t GRAPHRESULT() {
    const std::int16_t code = PENDING;
    PENDING = GROK;
    return code;
}

// Every CLOSEGRAPH reaches the back end, also with graphics closed already,
// so that a headless run counts each call the program makes.
void CLOSEGRAPH() {
    I_CLOSE();
    if (GRAPH.OPEN) {
        GRAPH.OPEN = false;
        GRAPH.W = 0;
        GRAPH.H = 0;
        GRAPH.PIX = {};
        CHANGED();
    }
}

std::int16_t GETMAXX() {
    return static_cast<std::int16_t>(GRAPH.W - 1);
}
std::int16_t GETMAXY() {
    return static_cast<std::int16_t>(GRAPH.H - 1);
}
std::int16_t GETMAXCOLOR() {
    return GRAPH.MAXCOLOR;
}

void SETPALETTE(std::int16_t index, std::int16_t entry) {
    if (GRAPH.COLOURS != COLOURSTYP::TABLE || index < 0 || index > GRAPH.MAXCOLOR || entry < 0 ||
        entry > 15) {
        return;
    }
    GRAPH.MAP[index] = static_cast<std::uint8_t>(entry);
    CHANGED();
}

// Components keep their low six bits, as the colour registers do.
void SETRGBPALETTE(std::int16_t entry, std::int16_t r, std::int16_t g, std::int16_t b) {
    if (GRAPH.COLOURS != COLOURSTYP::TABLE || entry < 0 || entry > 15) {
        return;
    }
    GRAPH.TABLE[entry] = {static_cast<std::uint8_t>(r & 63), static_cast<std::uint8_t>(g & 63),
                          static_cast<std::uint8_t>(b & 63)};
    CHANGED();
}

int SCRWIDTH() {
    return GRAPH.W;
}
int SCRHEIGHT() {
    return GRAPH.H;
}
const std::uint8_t* SCRPIXELS() {
    return GRAPH.PIX.data();
}

std::uint8_t SCRPIXEL(int x, int y) {
    if (x < 0 || y < 0 || x >= GRAPH.W || y >= GRAPH.H) {
        return 0;
    }
    return GRAPH.PIX[static_cast<std::size_t>(y) * static_cast<std::size_t>(GRAPH.W) +
                     static_cast<std::size_t>(x)];
}

RGBTYP SCRCOLOUR(int index) {
    if (index < 0 || index > 15) {
        return BLACK;
    }
    switch (GRAPH.COLOURS) {
        case COLOURSTYP::TABLE:
            return GRAPH.TABLE[GRAPH.MAP[index]];
        case COLOURSTYP::CGAC0:
            return index == 0 ? BLACK : CGAC0COLOURS[1 + (index - 1) % 3];
        case COLOURSTYP::MONO:
            return index == 0 ? BLACK : WHITE;
    }
    return BLACK;
}

std::uint64_t SCRVERSION() {
    return GRAPH.VERSION;
}
bool SCRNONSQUARE() {
    return GRAPH.NONSQUARE;
}

void SCRCUSTOM(int w, int h) {
    if (w > 0 && h > 0) {
        CUSTOMW = w;
        CUSTOMH = h;
    } else {
        CUSTOMW = 0;
        CUSTOMH = 0;
    }
}

void GRAPHRESET() {
    const std::uint64_t version = GRAPH.VERSION;
    GRAPH = GRAPHTYP{};
    GRAPH.VERSION = version + 1;
    PENDING = GROK;
    CUSTOMW = 0;
    CUSTOMH = 0;
}
