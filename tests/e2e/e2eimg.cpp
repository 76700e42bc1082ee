// c3e2eimg: the pictures and sounds of the window test.
//
//   c3e2eimg compare SHOT ref [--indexed] [--scale K] [--region X,Y,W,H] [--mask X,Y,W,H]...
//       SHOT and ref are screenshots of the window or 640 x 480 PNGs. A screenshot shows
//       the screen scaled by the largest whole number K that fits and centred, the rest
//       black: every pixel of each K x K block of SHOT must show the colour of its screen
//       pixel in ref, and the bars of SHOT must be black. --region limits the screen pixels
//       compared, --mask leaves some out; --indexed compares colour indices of two indexed PNGs as
//       well. Exit 0 when they agree, 1 when not, 2 on bad input.
//   c3e2eimg draw base out [clear | text colour X Y STRING]...
//       base (an indexed 640 x 480 PNG) with the screen cleared or texts written with
//       OUTTEXTXY, saved as an indexed PNG with base's colours.
//   c3e2eimg point VIEWS N
//       A pixel of the 640 x 480 screen where explore mode's drawing of picture N of the
//       picture file VIEWS shows a point, near the middle, as "X Y".
//   c3e2eimg strip SHOT VIEWS N X Y
//       SHOT, a screenshot of explore mode's window at a whole scale, shows below the
//       picture the status strip of picture N of VIEWS with the pointer at screen pixel
//       (X, Y): its first three lines, the view's numbers and the pointer's read-out,
//       each whole, pixel for pixel; with the Julia panel beside the picture (SHOT as
//       wide as both), the panel's line too. Exit 0 when it does, 1 when not, 2 on bad
//       input.
//   c3e2eimg sample VIEWS N X Y
//       The a and b of the sample at screen pixel (X, Y) of picture N of VIEWS, as
//       cubic3d-render --julia takes them: "RE_A,IM_A,RE_B,IM_B".
//   c3e2eimg layout W H STRIP_H fill|integer
//       Where an output of W x H shows the 640 x 480 screen, a strip of STRIP_H rows
//       below it and the Julia panel beside it: "picture X Y W H panel X Y W H".
//   c3e2eimg panel SHOT REF X,Y,W,H
//       Rectangle X,Y,W,H of SHOT shows the panel REF scaled to it: the pixel at the
//       centre of each of REF's pixels there has its colour. Exit 0 when they agree,
//       1 when not, 2 on bad input.
//   c3e2eimg pointer VIEWS N X0 Y0 X1 Y1
//       Picture N of VIEWS after the pointer's button went down at screen pixel (X0, Y0)
//       and up at (X1, Y1) in explore mode (a click where they are the same, else a
//       drag), as a picture file on standard output.
//   c3e2eimg audio FILE from to --silent|--sound
//       Whether the 32-bit float samples in bytes from ... to of an audio dump are all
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
#include <optional>
#include <string>
#include <vector>

#include "common/units.h"
#include "explore/readout.h"
#include "explore/status.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "platform/graph.h"
#include "platform/png/png.h"
#include "platform/shown.h"
#include "platform/strip.h"

namespace {

constexpr int kScreenW = 640;  // the program's screen
constexpr int kScreenH = 480;

struct Image {
    int width = 0, height = 0;
    bool indexed = false;
    std::vector<std::uint8_t> idx;   // colour indices (indexed PNGs only)
    std::vector<std::uint32_t> Rgb;  // 0xRRGGBB of every pixel
    std::vector<png_color> palette;  // indexed PNGs only
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool has(int x, int y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};

extern "C" void read_error(png_structp png, png_const_charp msg) {
    std::snprintf(static_cast<char*>(png_get_error_ptr(png)), 200, "%s", msg);
    png_longjmp(png, 1);
}

extern "C" void read_warning(png_structp, png_const_charp) {}

// The whole file into libpng's memory. Only plain data lives in this frame,
// so libpng's longjmp back to it skips nothing.
bool read_all(png_structp png, png_infop info, std::FILE* f) {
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
void copy_rows(png_structp png, png_infop info, Image& img) {
    img.width = static_cast<int>(png_get_image_width(png, info));
    img.height = static_cast<int>(png_get_image_height(png, info));
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    png_bytepp rows = png_get_rows(png, info);
    img.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (img.indexed) {
        png_colorp plte = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &plte, &n);
        img.palette.assign(plte, plte + n);
    }
    const std::size_t count =
        static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
    img.Rgb.assign(count, 0);
    if (img.indexed) {
        img.idx.assign(count, 0);
    }
    const bool colour = (type & PNG_COLOR_MASK_COLOR) != 0 && !img.indexed;
    const int greymax = (1 << std::min(depth, 8)) - 1;
    for (int y = 0; y < img.height; ++y) {
        const png_bytep row = rows[y];
        for (int x = 0; x < img.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * img.width + x;
            std::uint32_t r = 0, g = 0, b = 0;
            if (img.indexed) {
                const int i = row[x];
                img.idx[at] = static_cast<std::uint8_t>(i);
                if (i < static_cast<int>(img.palette.size())) {
                    r = img.palette[i].red;
                    g = img.palette[i].green;
                    b = img.palette[i].blue;
                }
            } else if (colour) {
                r = row[3 * x];
                g = row[3 * x + 1];
                b = row[3 * x + 2];
            } else {
                r = g = b = static_cast<std::uint32_t>(row[x] * 255 / greymax);
            }
            img.Rgb[at] = (r << 16) | (g << 8) | b;
        }
    }
}

bool load_png(const std::string& path, Image& img) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "c3e2eimg: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    char error[200] = "out of memory";
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, error, read_error, read_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool ok = info != nullptr && read_all(png, info, f);
    if (ok) {
        copy_rows(png, info, img);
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
struct Geometry {
    int k = 1, left = 0, top = 0;
};

bool geometry(const Image& img, Geometry& g) {
    g.k = std::min(img.width / kScreenW, img.height / kScreenH);
    g.left = (img.width - g.k * kScreenW) / 2;
    g.top = (img.height - g.k * kScreenH) / 2;
    return g.k >= 1;
}

bool parse_rect(const char* text, Rect& r) {
    return std::sscanf(text, "%d,%d,%d,%d", &r.left, &r.top, &r.width, &r.height) == 4 &&
           r.width > 0 && r.height > 0;
}

int kUsage() {
    std::fprintf(stderr,
                 "usage: c3e2eimg compare SHOT REF [--indexed] [--scale K] [--region X,Y,W,H] "
                 "[--mask X,Y,W,H]...\n"
                 "       c3e2eimg draw BASE OUT [clear | text COLOUR X Y STRING]...\n"
                 "       c3e2eimg point VIEWS N\n"
                 "       c3e2eimg strip SHOT VIEWS N X Y\n"
                 "       c3e2eimg sample VIEWS N X Y\n"
                 "       c3e2eimg layout W H STRIP_H fill|integer\n"
                 "       c3e2eimg panel SHOT REF X,Y,W,H\n"
                 "       c3e2eimg pointer VIEWS N X0 Y0 X1 Y1\n"
                 "       c3e2eimg audio FILE FROM TO --silent|--sound\n");
    return 2;
}

int compare(int argc, char** argv) {
    if (argc < 4) {
        return kUsage();
    }
    Image shot, ref;
    if (!load_png(argv[2], shot) || !load_png(argv[3], ref)) {
        return 2;
    }
    bool indexed = false;
    int wantscale = 0;
    Rect region{0, 0, kScreenW, kScreenH};
    std::vector<Rect> masks;
    for (int i = 4; i < argc; ++i) {
        const std::string opt = argv[i];
        Rect r;
        if (opt == "--indexed") {
            indexed = true;
        } else if (opt == "--scale" && i + 1 < argc) {
            wantscale = std::atoi(argv[++i]);
        } else if (opt == "--region" && i + 1 < argc && parse_rect(argv[++i], r)) {
            region = r;
        } else if (opt == "--mask" && i + 1 < argc && parse_rect(argv[++i], r)) {
            masks.push_back(r);
        } else {
            return kUsage();
        }
    }
    if (indexed && (!shot.indexed || !ref.indexed || shot.width != kScreenW ||
                    shot.height != kScreenH || ref.width != kScreenW || ref.height != kScreenH)) {
        std::printf("%s or %s is not an indexed %dx%d PNG\n", argv[2], argv[3], kScreenW, kScreenH);
        return 1;
    }
    Geometry g, rg;
    if (!geometry(shot, g) || !geometry(ref, rg)) {
        std::printf("%s is %dx%d and %s %dx%d: one is smaller than the screen\n", argv[2],
                    shot.width, shot.height, argv[3], ref.width, ref.height);
        return 1;
    }
    const int k = g.k, ox = g.left, oy = g.top;
    std::printf("%dx%d: scale %d at %d,%d\n", shot.width, shot.height, k, ox, oy);
    if (wantscale > 0 && k != wantscale) {
        std::printf("scale %d, expected %d\n", k, wantscale);
        return 1;
    }
    long bad = 0, badbar = 0;
    std::string first;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * shot.width + x;
            const int sx = (x - ox) / k;
            const int sy = (y - oy) / k;
            const bool inside = x >= ox && y >= oy && sx < kScreenW && sy < kScreenH;
            if (!inside) {
                badbar += shot.Rgb[at] != 0 ? 1 : 0;
                continue;
            }
            if (!region.has(sx, sy) || std::any_of(masks.begin(), masks.end(),
                                                   [&](const Rect& m) { return m.has(sx, sy); })) {
                continue;
            }
            const std::size_t rat = static_cast<std::size_t>(rg.top + sy * rg.k) * ref.width +
                                    static_cast<std::size_t>(rg.left + sx * rg.k);
            const bool same =
                shot.Rgb[at] == ref.Rgb[rat] && (!indexed || shot.idx[at] == ref.idx[rat]);
            if (!same) {
                if (bad == 0) {
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  "first at %d,%d (screen %d,%d): #%06x index %d, expected #%06x "
                                  "index %d",
                                  x, y, sx, sy, shot.Rgb[at], shot.indexed ? shot.idx[at] : -1,
                                  ref.Rgb[rat], ref.indexed ? ref.idx[rat] : -1);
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

int draw(int argc, char** argv) {
    if (argc < 4) {
        return kUsage();
    }
    Image base;
    if (!load_png(argv[2], base)) {
        return 2;
    }
    if (!base.indexed || base.width != kScreenW || base.height != kScreenH) {
        std::fprintf(stderr, "c3e2eimg: %s is not an indexed %dx%d PNG\n", argv[2], kScreenW,
                     kScreenH);
        return 2;
    }
    std::int16_t driver = VGA;
    std::int16_t mode = VGAHI;
    INITGRAPH(driver, mode, "");
    if (GRAPHRESULT() != GROK) {
        std::fprintf(stderr, "c3e2eimg: no screen\n");
        return 2;
    }
    // base's colours: each 8-bit component is a 0 ... 63 value widened, so
    // its top six bits give the value back.
    for (int i = 0; i < 16 && i < static_cast<int>(base.palette.size()); ++i) {
        const png_color c = base.palette[i];
        SETPALETTE(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i));
        SETRGBPALETTE(static_cast<std::int16_t>(i), static_cast<std::int16_t>(c.red >> 2),
                      static_cast<std::int16_t>(c.green >> 2),
                      static_cast<std::int16_t>(c.blue >> 2));
    }
    for (int y = 0; y < kScreenH; ++y) {
        for (int x = 0; x < kScreenW; ++x) {
            PUTPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                     base.idx[static_cast<std::size_t>(y) * kScreenW + x]);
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
            return kUsage();
        }
    }
    std::string error;
    if (!png_save(argv[3], error)) {
        std::fprintf(stderr, "c3e2eimg: %s: %s\n", argv[3], error.c_str());
        return 2;
    }
    return 0;
}

int audio(int argc, char** argv) {
    if (argc != 6) {
        return kUsage();
    }
    const long from = std::atol(argv[3]);
    const long to = std::atol(argv[4]);
    const std::string want = argv[5];
    if (from < 0 || to < from || (want != "--silent" && want != "--sound")) {
        return kUsage();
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

// Picture N of the picture file at path, or nothing with a message.
std::optional<PictureParams> view_of(const char* path, const char* n) {
    const PictureFile f = read_picture_file(path);
    const int i = std::atoi(n);
    if (!f.error.empty() || i < 1 || i > static_cast<int>(f.pictures.size())) {
        std::fprintf(stderr, "c3e2eimg: no picture %s in %s %s\n", n, path, f.error.c_str());
        return std::nullopt;
    }
    return f.pictures[static_cast<std::size_t>(i - 1)];
}

const Layout kLayout = screen_layout(kScreenW - 1, kScreenH - 1);

int point(int argc, char** argv) {
    if (argc != 4) {
        return kUsage();
    }
    const std::optional<PictureParams> v = view_of(argv[2], argv[3]);
    if (!v) {
        return 2;
    }
    for (int dx = 0; dx < kScreenW / 2; dx += 7) {
        for (const int x : {kScreenW / 2 - dx, kScreenW / 2 + dx}) {
            for (int y = kScreenH / 2; y < kScreenH; ++y) {
                if (sample_at(*v, kLayout, x, y)) {
                    std::printf("%d %d\n", x, y);
                    return 0;
                }
            }
        }
    }
    std::fprintf(stderr, "c3e2eimg: picture %s of %s shows no point\n", argv[3], argv[2]);
    return 1;
}

int strip(int argc, char** argv) {
    if (argc != 7) {
        return kUsage();
    }
    Image shot;
    const std::optional<PictureParams> v = view_of(argv[3], argv[4]);
    if (!v || !load_png(argv[2], shot)) {
        return 2;
    }
    const int x = std::atoi(argv[5]);
    const int y = std::atoi(argv[6]);
    std::vector<std::string> lines = view_lines(*v);
    const std::optional<PointSample> s = sample_at(*v, kLayout, x, y);
    lines.push_back(pointer_line(s, *v));
    // The panel beside the picture, as high as it is: the strip below both,
    // with the panel's line below the others.
    const bool panel = shot.width % (kScreenW + kScreenH) == 0;
    const int wide = panel ? kScreenW + kScreenH : kScreenW;
    const int k = shot.width / wide;
    const int rows = panel ? kStatusLines + 1 : kStatusLines;
    if (k < 1 || shot.width != k * wide || shot.height < k * (kScreenH + rows * kStripLineHeight)) {
        std::printf("%s is %dx%d: no strip below a picture at a whole scale\n", argv[2], shot.width,
                    shot.height);
        return 1;
    }
    std::vector<std::size_t> skip;  // the lines not compared: the message
    if (panel) {
        lines.resize(kStatusLines, "");
        skip.push_back(kStatusLines - 1);
        lines.push_back(julia_line(s, *v));
    }
    int bad = 0;
    for (const std::string& l : lines) {
        std::printf("%s\n", l.c_str());
        if (l.size() > static_cast<std::size_t>(kStripColumns)) {
            std::printf("  longer than the strip's %d characters\n", kStripColumns);
            ++bad;
        }
    }
    strip_set(lines);
    const std::vector<std::uint8_t> mask = strip_mask(wide);
    std::string first;
    for (int sy = 0; sy < strip_height(); ++sy) {
        if (std::find(skip.begin(), skip.end(), sy / kStripLineHeight) != skip.end()) {
            continue;
        }
        for (int sx = 0; sx < wide; ++sx) {
            const std::uint32_t want =
                mask[static_cast<std::size_t>(sy * wide + sx)] != 0 ? 0xD0D0D0u : 0x202020u;
            for (int j = 0; j < k * k; ++j) {
                const std::size_t at =
                    static_cast<std::size_t>(k * (kScreenH + sy) + j / k) * shot.width +
                    static_cast<std::size_t>(k * sx + j % k);
                if (shot.Rgb[at] != want && bad++ == 0) {
                    first = "strip pixel " + std::to_string(sx) + "," + std::to_string(sy);
                }
            }
        }
    }
    if (bad > 0) {
        std::printf("%d pixels differ, the first at %s\n", bad, first.c_str());
    }
    return bad == 0 ? 0 : 1;
}

int sample(int argc, char** argv) {
    if (argc != 6) {
        return kUsage();
    }
    const std::optional<PictureParams> v = view_of(argv[2], argv[3]);
    if (!v) {
        return 2;
    }
    const std::optional<PointSample> s =
        sample_at(*v, kLayout, std::atoi(argv[4]), std::atoi(argv[5]));
    if (!s) {
        std::fprintf(stderr, "c3e2eimg: no point of picture %s at %s %s\n", argv[3], argv[4],
                     argv[5]);
        return 1;
    }
    std::printf("%s,%s,%s,%s\n", decimal_of_units(s->AR, 16).c_str(),
                decimal_of_units(s->AI, 16).c_str(), decimal_of_units(s->BR, 16).c_str(),
                decimal_of_units(s->BI, 16).c_str());
    return 0;
}

int layout(int argc, char** argv) {
    if (argc != 6) {
        return kUsage();
    }
    const int ow = std::atoi(argv[2]);
    const int oh = std::atoi(argv[3]);
    const std::string mode = argv[5];
    if (mode != "fill" && mode != "integer") {
        return kUsage();
    }
    const ScaleMode m = mode == "fill" ? ScaleMode::Fill : ScaleMode::Integer;
    const ShownAreas a = plan_areas(kScreenW, kScreenH, std::atoi(argv[4]), kScreenH, ow, oh, m);
    ShownPlan p = plan_shown(kScreenW, kScreenH, false, a.picture.w, a.picture.h, m);
    const int side = std::min(a.panel.w, a.panel.h);
    std::printf("picture %d %d %d %d panel %d %d %d %d\n", a.picture.x + p.dst.x,
                a.picture.y + p.dst.y, p.dst.w, p.dst.h, a.panel.x + (a.panel.w - side) / 2,
                a.panel.y + (a.panel.h - side) / 2, side, side);
    return 0;
}

int panel(int argc, char** argv) {
    if (argc != 5) {
        return kUsage();
    }
    Image shot, ref;
    Rect r;
    if (!load_png(argv[2], shot) || !load_png(argv[3], ref) || !parse_rect(argv[4], r)) {
        return 2;
    }
    if (r.left < 0 || r.top < 0 || r.left + r.width > shot.width ||
        r.top + r.height > shot.height) {
        std::printf("%s is %dx%d: no room for the panel at %s\n", argv[2], shot.width, shot.height,
                    argv[4]);
        return 1;
    }
    long bad = 0;
    std::string first;
    for (int j = 0; j < ref.height; ++j) {
        for (int i = 0; i < ref.width; ++i) {
            const int x = r.left + static_cast<int>((2 * i + 1) * static_cast<long>(r.width) /
                                                    (2 * ref.width));
            const int y = r.top + static_cast<int>((2 * j + 1) * static_cast<long>(r.height) /
                                                   (2 * ref.height));
            const std::uint32_t got = shot.Rgb[static_cast<std::size_t>(y) * shot.width + x];
            const std::uint32_t want = ref.Rgb[static_cast<std::size_t>(j) * ref.width + i];
            if (got != want && bad++ == 0) {
                char text[120];
                std::snprintf(text, sizeof text,
                              "panel pixel %d,%d at %d,%d: #%06x, expected #%06x", i, j, x, y, got,
                              want);
                first = text;
            }
        }
    }
    if (bad > 0) {
        std::printf("%ld pixels differ; the first %s\n", bad, first.c_str());
    }
    return bad == 0 ? 0 : 1;
}

int pointer(int argc, char** argv) {
    if (argc != 8) {
        return kUsage();
    }
    const std::optional<PictureParams> v = view_of(argv[2], argv[3]);
    if (!v) {
        return 2;
    }
    const PointerAt from{std::atoi(argv[4]), std::atoi(argv[5])};
    const PointerAt to{std::atoi(argv[6]), std::atoi(argv[7])};
    Explore e = explore_start(*v, 1);
    explore_pointer(e, {PointerEvent::Kind::Press, from}, kLayout);
    explore_pointer(e, {PointerEvent::Kind::Drag, to}, kLayout);
    explore_pointer(e, {PointerEvent::Kind::Release, to}, kLayout);
    std::printf("%s", picture_table_text(e.view, e.message).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return kUsage();
    }
    const std::string cmd = argv[1];
    if (cmd == "compare") {
        return compare(argc, argv);
    }
    if (cmd == "draw") {
        return draw(argc, argv);
    }
    if (cmd == "point") {
        return point(argc, argv);
    }
    if (cmd == "strip") {
        return strip(argc, argv);
    }
    if (cmd == "pointer") {
        return pointer(argc, argv);
    }
    if (cmd == "sample") {
        return sample(argc, argv);
    }
    if (cmd == "layout") {
        return layout(argc, argv);
    }
    if (cmd == "panel") {
        return panel(argc, argv);
    }
    if (cmd == "audio") {
        return audio(argc, argv);
    }
    return kUsage();
}
