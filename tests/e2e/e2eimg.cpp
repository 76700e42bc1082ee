// c3e2eimg: the pictures and sounds of the window test.
//
//   c3e2eimg compare SHOT REF [--indexed] [--scale K] [--region X,Y,W,H] [--mask X,Y,W,H]...
//       SHOT and REF are screenshots of the window or 640 x 480 PNGs. A screenshot shows
//       the screen scaled by the largest whole number K that fits and centred, the rest
//       black: every pixel of each K x K block of SHOT must show the colour of its screen
//       pixel in REF, and the bars of SHOT must be black. --region limits the screen pixels
//       compared, --mask leaves some out; --indexed compares colour indices of two indexed PNGs as
//       well. Exit 0 when they agree, 1 when not, 2 on bad input.
//   c3e2eimg draw BASE OUT [clear | text COLOUR X Y STRING]...
//       BASE (an indexed 640 x 480 PNG) with the screen cleared or texts written with
//       OUTTEXTXY, saved as an indexed PNG with BASE's colours.
//   c3e2eimg audio FILE FROM TO --silent|--sound
//       Whether the 32-bit float samples in bytes FROM ... TO of an audio dump are all
//       silent, or hold a sound. Exit 0 when they are as expected, 1 when not.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/png/png.h"

namespace {

constexpr int SW = 640;  // the program's screen
constexpr int SH = 480;

struct IMGTYP {
    int W = 0, H = 0;
    bool INDEXED = false;
    std::vector<std::uint8_t> IDX;   // colour indices (indexed PNGs only)
    std::vector<std::uint32_t> RGB;  // 0xRRGGBB of every pixel
    std::vector<png_color> PALETTE;  // indexed PNGs only
};

struct RECTTYP {
    int X = 0, Y = 0, W = 0, H = 0;
    bool HAS(int x, int y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
};

extern "C" void READERROR(png_structp png, png_const_charp msg) {
    std::snprintf(static_cast<char*>(png_get_error_ptr(png)), 200, "%s", msg);
    png_longjmp(png, 1);
}

extern "C" void READWARNING(png_structp, png_const_charp) {}

// The whole file into libpng's memory. Only plain data lives in this frame,
// so libpng's longjmp back to it skips nothing.
bool READALL(png_structp png, png_infop info, std::FILE* f) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, f);
    png_read_png(png, info,
                 PNG_TRANSFORM_PACKING | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_STRIP_ALPHA,
                 nullptr);
    return true;
}

// Rows as libpng left them (one sample per byte) into img.
void COPYROWS(png_structp png, png_infop info, IMGTYP& img) {
    img.W = static_cast<int>(png_get_image_width(png, info));
    img.H = static_cast<int>(png_get_image_height(png, info));
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    png_bytepp rows = png_get_rows(png, info);
    img.INDEXED = type == PNG_COLOR_TYPE_PALETTE;
    if (img.INDEXED) {
        png_colorp plte = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &plte, &n);
        img.PALETTE.assign(plte, plte + n);
    }
    const std::size_t count = static_cast<std::size_t>(img.W) * static_cast<std::size_t>(img.H);
    img.RGB.assign(count, 0);
    if (img.INDEXED) {
        img.IDX.assign(count, 0);
    }
    const bool colour = (type & PNG_COLOR_MASK_COLOR) != 0 && !img.INDEXED;
    const int greymax = (1 << std::min(depth, 8)) - 1;
    for (int y = 0; y < img.H; ++y) {
        const png_bytep row = rows[y];
        for (int x = 0; x < img.W; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * img.W + x;
            std::uint32_t r = 0, g = 0, b = 0;
            if (img.INDEXED) {
                const int i = row[x];
                img.IDX[at] = static_cast<std::uint8_t>(i);
                if (i < static_cast<int>(img.PALETTE.size())) {
                    r = img.PALETTE[i].red;
                    g = img.PALETTE[i].green;
                    b = img.PALETTE[i].blue;
                }
            } else if (colour) {
                r = row[3 * x];
                g = row[3 * x + 1];
                b = row[3 * x + 2];
            } else {
                r = g = b = static_cast<std::uint32_t>(row[x] * 255 / greymax);
            }
            img.RGB[at] = (r << 16) | (g << 8) | b;
        }
    }
}

bool LOADPNG(const std::string& path, IMGTYP& img) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "c3e2eimg: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    char error[200] = "out of memory";
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, READERROR, READWARNING);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool ok = info != nullptr && READALL(png, info, f);
    if (ok) {
        COPYROWS(png, info, img);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    if (!ok) {
        std::fprintf(stderr, "c3e2eimg: %s: %s\n", path.c_str(), error);
    }
    return ok;
}

// Where a picture of the screen lies in an image: scaled by the largest whole
// number K that fits, centred at X, Y (an image of the screen's own size is
// the screen). False when the image is smaller than the screen.
struct GEOMTYP {
    int K = 1, X = 0, Y = 0;
};

bool GEOMETRY(const IMGTYP& img, GEOMTYP& g) {
    g.K = std::min(img.W / SW, img.H / SH);
    g.X = (img.W - g.K * SW) / 2;
    g.Y = (img.H - g.K * SH) / 2;
    return g.K >= 1;
}

bool PARSERECT(const char* text, RECTTYP& r) {
    return std::sscanf(text, "%d,%d,%d,%d", &r.X, &r.Y, &r.W, &r.H) == 4 && r.W > 0 && r.H > 0;
}

int USAGE() {
    std::fprintf(stderr,
                 "usage: c3e2eimg compare SHOT REF [--indexed] [--scale K] [--region X,Y,W,H] "
                 "[--mask X,Y,W,H]...\n"
                 "       c3e2eimg draw BASE OUT [clear | text COLOUR X Y STRING]...\n"
                 "       c3e2eimg audio FILE FROM TO --silent|--sound\n");
    return 2;
}

int COMPARE(int argc, char** argv) {
    if (argc < 4) {
        return USAGE();
    }
    IMGTYP shot, ref;
    if (!LOADPNG(argv[2], shot) || !LOADPNG(argv[3], ref)) {
        return 2;
    }
    bool indexed = false;
    int wantscale = 0;
    RECTTYP region{0, 0, SW, SH};
    std::vector<RECTTYP> masks;
    for (int i = 4; i < argc; ++i) {
        const std::string opt = argv[i];
        RECTTYP r;
        if (opt == "--indexed") {
            indexed = true;
        } else if (opt == "--scale" && i + 1 < argc) {
            wantscale = std::atoi(argv[++i]);
        } else if (opt == "--region" && i + 1 < argc && PARSERECT(argv[++i], r)) {
            region = r;
        } else if (opt == "--mask" && i + 1 < argc && PARSERECT(argv[++i], r)) {
            masks.push_back(r);
        } else {
            return USAGE();
        }
    }
    if (indexed && (!shot.INDEXED || !ref.INDEXED || shot.W != SW || shot.H != SH || ref.W != SW ||
                    ref.H != SH)) {
        std::printf("%s or %s is not an indexed %dx%d PNG\n", argv[2], argv[3], SW, SH);
        return 1;
    }
    GEOMTYP g, rg;
    if (!GEOMETRY(shot, g) || !GEOMETRY(ref, rg)) {
        std::printf("%s is %dx%d and %s %dx%d: one is smaller than the screen\n", argv[2], shot.W,
                    shot.H, argv[3], ref.W, ref.H);
        return 1;
    }
    const int k = g.K, ox = g.X, oy = g.Y;
    std::printf("%dx%d: scale %d at %d,%d\n", shot.W, shot.H, k, ox, oy);
    if (wantscale > 0 && k != wantscale) {
        std::printf("scale %d, expected %d\n", k, wantscale);
        return 1;
    }
    long bad = 0, badbar = 0;
    std::string first;
    for (int y = 0; y < shot.H; ++y) {
        for (int x = 0; x < shot.W; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * shot.W + x;
            const int sx = (x - ox) / k;
            const int sy = (y - oy) / k;
            const bool inside = x >= ox && y >= oy && sx < SW && sy < SH;
            if (!inside) {
                badbar += shot.RGB[at] != 0 ? 1 : 0;
                continue;
            }
            if (!region.HAS(sx, sy) ||
                std::any_of(masks.begin(), masks.end(),
                            [&](const RECTTYP& m) { return m.HAS(sx, sy); })) {
                continue;
            }
            const std::size_t rat = static_cast<std::size_t>(rg.Y + sy * rg.K) * ref.W +
                                    static_cast<std::size_t>(rg.X + sx * rg.K);
            const bool same =
                shot.RGB[at] == ref.RGB[rat] && (!indexed || shot.IDX[at] == ref.IDX[rat]);
            if (!same) {
                if (bad == 0) {
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  "first at %d,%d (screen %d,%d): #%06x index %d, expected #%06x "
                                  "index %d",
                                  x, y, sx, sy, shot.RGB[at], shot.INDEXED ? shot.IDX[at] : -1,
                                  ref.RGB[rat], ref.INDEXED ? ref.IDX[rat] : -1);
                    first = text;
                }
                ++bad;
            }
        }
    }
    if (badbar > 0) {
        std::printf("%ld pixels of the black bars are not black\n", badbar);
    }
    if (bad > 0) {
        std::printf("%ld pixels differ; %s\n", bad, first.c_str());
    }
    return bad == 0 && badbar == 0 ? 0 : 1;
}

int DRAW(int argc, char** argv) {
    if (argc < 4) {
        return USAGE();
    }
    IMGTYP base;
    if (!LOADPNG(argv[2], base)) {
        return 2;
    }
    if (!base.INDEXED || base.W != SW || base.H != SH) {
        std::fprintf(stderr, "c3e2eimg: %s is not an indexed %dx%d PNG\n", argv[2], SW, SH);
        return 2;
    }
    std::int16_t driver = VGA;
    std::int16_t mode = VGAHI;
    INITGRAPH(driver, mode, "");
    if (GRAPHRESULT() != GROK) {
        std::fprintf(stderr, "c3e2eimg: no screen\n");
        return 2;
    }
    // BASE's colours: each 8-bit component is a 0 ... 63 value widened, so
    // its top six bits give the value back.
    for (int i = 0; i < 16 && i < static_cast<int>(base.PALETTE.size()); ++i) {
        const png_color c = base.PALETTE[i];
        SETPALETTE(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i));
        SETRGBPALETTE(static_cast<std::int16_t>(i), static_cast<std::int16_t>(c.red >> 2),
                      static_cast<std::int16_t>(c.green >> 2),
                      static_cast<std::int16_t>(c.blue >> 2));
    }
    for (int y = 0; y < SH; ++y) {
        for (int x = 0; x < SW; ++x) {
            PUTPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                     base.IDX[static_cast<std::size_t>(y) * SW + x]);
        }
    }
    for (int i = 4; i < argc; ++i) {
        const std::string op = argv[i];
        if (op == "clear") {
            CLEARDEVICE();
        } else if (op == "text" && i + 4 < argc) {
            SETCOLOR(static_cast<std::int16_t>(std::atoi(argv[i + 1])));
            OUTTEXTXY(static_cast<std::int16_t>(std::atoi(argv[i + 2])),
                      static_cast<std::int16_t>(std::atoi(argv[i + 3])), argv[i + 4]);
            i += 4;
        } else {
            return USAGE();
        }
    }
    std::string error;
    if (!PNGSAVE(argv[3], error)) {
        std::fprintf(stderr, "c3e2eimg: %s: %s\n", argv[3], error.c_str());
        return 2;
    }
    return 0;
}

int AUDIO(int argc, char** argv) {
    if (argc != 6) {
        return USAGE();
    }
    const long from = std::atol(argv[3]);
    const long to = std::atol(argv[4]);
    const std::string want = argv[5];
    if (from < 0 || to < from || (want != "--silent" && want != "--sound")) {
        return USAGE();
    }
    std::FILE* f = std::fopen(argv[2], "rb");
    if (f == nullptr || std::fseek(f, from - from % 4, SEEK_SET) != 0) {
        std::fprintf(stderr, "c3e2eimg: cannot read %s\n", argv[2]);
        if (f != nullptr) {
            std::fclose(f);
        }
        return 2;
    }
    float peak = 0;
    long samples = 0;
    float s = 0;
    for (long at = from - from % 4; at + 4 <= to && std::fread(&s, 4, 1, f) == 1; at += 4) {
        peak = std::max(peak, std::fabs(s));
        ++samples;
    }
    std::fclose(f);
    // The tones are square waves of peak 0.2: anything clearly above the
    // rounding noise of silence is a sound.
    const bool sound = peak > 0.01f;
    std::printf("%ld samples, peak %.3f\n", samples, static_cast<double>(peak));
    return sound == (want == "--sound") && samples > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return USAGE();
    }
    const std::string cmd = argv[1];
    if (cmd == "compare") {
        return COMPARE(argc, argv);
    }
    if (cmd == "draw") {
        return DRAW(argc, argv);
    }
    if (cmd == "audio") {
        return AUDIO(argc, argv);
    }
    return USAGE();
}
