#include "render_modes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>

#include "app/picture_pass.h"
#include "common/consts.h"
#include "common/numstr.h"
#include "common/pstr.h"
#include "common/state.h"
#include "common/width.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "platform/gif/gif.h"
#include "platform/png/png.h"
#include "platform/screen.h"
#include "progress.h"
#include "render/axis.h"
#include "render/context.h"
#include "render/poster.h"
#include "stopwatch/timer.h"

namespace {

std::string dir_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Can a file be saved at path: not a directory there, and a folder to
// write it in?
bool file_writable(const std::string& path, std::string& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "cannot write " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    const std::string dir = dir_of(path);
    int why = 0;
    if (stat(dir.c_str(), &st) != 0) {
        why = errno;
    } else if (!S_ISDIR(st.st_mode)) {
        why = ENOTDIR;
    } else if (access(dir.c_str(), W_OK | X_OK) != 0) {
        why = errno;
    }
    if (why != 0) {
        error = "cannot write " + path + ": " + std::strerror(why);
        return false;
    }
    return true;
}

int first_frame(const RenderOpts& o) {
    return o.only ? o.only->first : 0;
}

int last_frame(const RenderOpts& o) {
    return o.only ? o.only->last : o.frames - 1;
}

// The drawing context of the tool's drawings: the threads asked for, and
// no memories (each picture or frame is drawn whole, as the picture cycle
// draws it).
DrawingOptions tool_drawing(const RenderOpts& o) {
    DrawingOptions d;
    d.threads = o.threads;
    return d;
}

// Frame f drawn on the screen with ctx: picture f + 1 of the frames,
// "Bild f + 1".
void draw_frame(const RenderOpts& o, int f, DrawingContext& ctx) {
    run_state.PICNUM = static_cast<std::int16_t>(f + 1);
    picture_pass(ctx);
    if (o.erase) {
        AXISERASE();
    }
}

constexpr int kRecordSeconds = 4;  // a recording's frames take about this long by default
constexpr int kHoldDelay = 200;    // the finished picture is held this long, in hundredths

// The pass of picture o.picture_number: before(pic) runs once the grid is
// drawn, watch after every slice.
void draw_pass(const RenderOpts& o, SweepStats& stats, double& seconds,
               const std::function<void(const Picture&)>& before, const SliceWatch& watch) {
    DrawingContext ctx(tool_drawing(o));
    run_state.PICNUM = static_cast<std::int16_t>(o.picture_number);
    // No key is waiting, so the drawing runs to the end. Only the drawing
    // is timed.
    picture_pass([&](const Picture& pic) {
        before(pic);
        const auto t0 = std::chrono::steady_clock::now();
        stats = cycle_picture(pic, ctx, watch);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    if (o.erase) {
        AXISERASE();
    }
}

}  // namespace

bool picture_draw(const RenderOpts& o, SweepStats& stats, double& seconds, std::string& error) {
    std::optional<Progress> progress;
    int slices = 0, drawn = 0;  // of the picture, and of them drawn
    const auto plan = [&](const Picture& pic) {
        const std::vector<SlicePlan> plan = slice_plan(pic);
        slices = static_cast<int>(plan.size());
        drawn = static_cast<int>(
            std::count_if(plan.begin(), plan.end(), [](const SlicePlan& e) { return e.drawn; }));
        progress.emplace("slice", slices, o.quiet);
    };
    if (o.record.empty()) {
        draw_pass(o, stats, seconds, plan, [&](const SliceReport& r) { progress->step(r.slices); });
        return true;
    }
    const int fps = o.fps != 0 ? o.fps : 25;
    return file_save(
        o.record,
        [&](std::FILE* f, std::string& e) {
            GifWriter gif(f, screen_width(), screen_height(), gif_screen_palette());
            int frame = 0, every = o.every;
            const auto add = [&](int hold) {
                gif.add(screen_pixels(), gif_delay(frame++, fps) + hold);
            };
            draw_pass(
                o, stats, seconds,
                [&](const Picture& pic) {
                    plan(pic);
                    if (every == 0) {
                        // About kRecordSeconds of frames for the drawn slices.
                        const int frames = kRecordSeconds * fps;
                        every = std::max(1, (drawn + frames - 1) / frames);
                    }
                    add(0);  // the grid, before the first slice
                },
                [&](const SliceReport& r) {
                    if (r.drawn && r.drawn_slices % every == 0) {
                        add(0);
                    }
                    progress->step(r.slices);
                });
            add(kHoldDelay);  // the finished picture, with its time line
            return gif.finish(e);
        },
        error);
}

namespace {

// The poster's layout for picture p. auto takes poster_samples: beyond
// the program's 256, the most samples the screen holds (at most 2048 and
// the edge's fixed-point units) whose cube, stepping by the rounded step,
// spans the picture's edge within one step.
Layout poster_layout(const RenderOpts& o, const PictureParams& p) {
    std::int16_t most = static_cast<std::int16_t>(o.samples);
    if (o.samples == kSamplesAuto) {
        PictureParams q = p;
        most = poster_samples(frame_of(q, 1).LEN,
                              screen_layout(static_cast<std::int16_t>(o.w - 1),
                                            static_cast<std::int16_t>(o.h - 1), kPosterMax)
                                  .PLEN);
    }
    return screen_layout(static_cast<std::int16_t>(o.w - 1), static_cast<std::int16_t>(o.h - 1),
                         most);
}

}  // namespace

std::optional<std::string> poster_fault(const RenderOpts& o, const PictureParams& p) {
    const Picture pic = make_picture(p, poster_layout(o, p));
    const int n = pic.layout.PLEN;
    const int bits = p.precision;
    const std::string unit = bits == 16 ? "4096" : "2^" + std::to_string(width_fraction(bits));
    if (n > pic.frame.LEN) {
        // More samples than units lie closer than one unit: the rounded
        // step, 1 or 0, would stretch the cube past the edge or flatten it.
        return "picture " + std::to_string(o.picture_number) + " has an edge of " +
               std::to_string(pic.frame.LEN) + " fixed-point units (" + unit +
               " = 1): " + std::to_string(n) +
               " samples a side would lie closer than one unit; --samples takes at most " +
               std::to_string(pic.frame.LEN) + " for it";
    }
    if (const std::optional<RangeFault> e = picture_range_fault(p, n)) {
        static constexpr const char* kAxes[] = {"Re a", "Im a", "Re b", "Im b (twice Re b)"};
        // Every size up to the poster's, as a picture file is checked for
        // every size up to 256.
        return "picture " + std::to_string(o.picture_number) + " leaves the " +
               std::to_string(bits) + "-bit range with " + std::to_string(e->samples) +
               " samples a side, within the " + std::to_string(n) +
               " of the poster: " + kAxes[static_cast<int>(e->axis)] + " reaches " +
               toml_number(static_cast<double>(e->value) / std::ldexp(1.0, width_fraction(bits)));
    }
    return std::nullopt;
}

void poster_draw(const RenderOpts& o, SweepStats& stats, double& seconds) {
    const PictureParams& p = picture_list()[static_cast<std::size_t>(o.picture_number - 1)];
    const Layout l = poster_layout(o, p);
    const Picture pic = make_picture(p, l);
    const std::int32_t scale = std::max(1, l.PLEN / PMAX);
    const Canvas to = screen_canvas();
    canvas_clear(to);
    canvas_text(to, COLAXIS, 0, 0, str_cat("Bild ", NUMSTR(o.picture_number, 1, 0)), scale);
    axis_draw(pic, to, scale);
    // Two maps of PLEN^2 / 2 bytes, and the wave sweep's owner map of some
    // 8 PLEN^2 bytes (its context's): what the poster needs beyond its
    // screen.
    PosterBuffers maps(l.PLEN);
    Progress progress("slice", l.PLEN, o.quiet);
    DrawingContext ctx(tool_drawing(o));
    const auto t0 = std::chrono::steady_clock::now();
    stats = draw_poster(pic, maps, to, ctx, [&](const SliceReport& r) {
        progress.step(r.slices);
        return SliceNext::Go;
    });
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    time_line(to, COLAXIS, static_cast<std::int32_t>(seconds * 100 + 0.5), scale);
}

bool output_writable(const RenderOpts& o, std::string& error) {
    if (!o.record.empty() && !file_writable(o.record, error)) {
        return false;
    }
    if (!o.flight) {
        return o.output.empty() || o.output == "-" || file_writable(o.output, error);
    }
    std::string why;
    const std::optional<FramePattern> pattern = frame_pattern(o.output, why);
    if (names_a_gif(o.output) || !pattern) {
        return file_writable(o.output, error);
    }
    // Every folder that a frame goes to, each checked once.
    std::set<std::string> dirs;
    for (int f = first_frame(o); f <= last_frame(o); ++f) {
        const std::string name = frame_name(*pattern, f);
        if (dirs.insert(dir_of(name)).second && !file_writable(name, error)) {
            return false;
        }
    }
    return true;
}

bool flight_draw(const RenderOpts& o, std::string& error) {
    const int first = first_frame(o), last = last_frame(o);
    Progress progress("frame", last - first + 1, o.quiet);
    DrawingContext ctx(tool_drawing(o));
    std::string why;
    const std::optional<FramePattern> pattern = frame_pattern(o.output, why);
    if (!names_a_gif(o.output) && pattern) {
        for (int f = first; f <= last; ++f) {
            draw_frame(o, f, ctx);
            if (!png_save(frame_name(*pattern, f), error)) {
                return false;
            }
            progress.step(f - first + 1);
        }
        return true;
    }
    // One GIF, written to a temporary file while the frames are drawn and
    // renamed when it is whole.
    const int fps = o.fps != 0 ? o.fps : 25;
    return file_save(
        o.output,
        [&](std::FILE* f, std::string& e) {
            GifWriter gif(f, screen_width(), screen_height(), gif_screen_palette());
            for (int n = first; n <= last; ++n) {
                draw_frame(o, n, ctx);
                if (!gif.add(screen_pixels(), gif_delay(n - first, fps))) {
                    break;  // finish says why
                }
                progress.step(n - first + 1);
            }
            return gif.finish(e);
        },
        error);
}
