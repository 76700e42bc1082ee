#include "render_julia.h"

#include <chrono>
#include <cstdio>

#include "common/units.h"
#include "params/picture.h"
#include "platform/panel.h"
#include "platform/png/png.h"
#include "progress.h"
#include "render/context.h"
#include "volume/julia.h"

namespace {

// The cube of picture p as the tool draws it at o.w x o.h.
Picture tool_picture(const RenderOpts& o, const PictureParams& p) {
    return make_picture(
        p, screen_layout(static_cast<std::int16_t>(o.w - 1), static_cast<std::int16_t>(o.h - 1)));
}

JuliaSample sample_of(const RenderOpts& o, const PictureParams& p, const JuliaRule& rule) {
    const JuliaAt& j = o.julia;
    if (j.kind == JuliaAt::Kind::Index) {
        return julia_sample_at(tool_picture(o, p), j.PX, j.PY, j.PZ);
    }
    std::int64_t v[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        // Checked when the options were taken: within range at every width.
        v[i] = units_of_decimal(j.numbers[i], rule.bits).units;
    }
    return {v[0], v[1], v[2], v[3]};
}

}  // namespace

std::optional<std::string> julia_fault(const RenderOpts& o, const PictureParams& p) {
    const JuliaAt& j = o.julia;
    if (j.kind != JuliaAt::Kind::Index) {
        return std::nullopt;
    }
    const int PLEN = tool_picture(o, p).layout.PLEN;
    if (j.PX >= PLEN || j.PY >= PLEN || j.PZ >= PLEN) {
        return "--julia " + std::to_string(j.PX) + "," + std::to_string(j.PY) + "," +
               std::to_string(j.PZ) + " lies outside the cube of picture " +
               std::to_string(o.picture_number) + " at " + std::to_string(o.w) + "x" +
               std::to_string(o.h) + ": its samples are 0 to " + std::to_string(PLEN - 1) +
               " on each axis";
    }
    return std::nullopt;
}

bool julia_save(const RenderOpts& o, const PictureParams& p, JuliaRun& run, std::string& error) {
    const JuliaRule rule = julia_rule(p);
    const JuliaSample s = sample_of(o, p, rule);
    PanelImage panel(o.w, o.h);
    DrawingOptions d;
    d.threads = o.threads;
    DrawingContext ctx(d);
    {
        Progress progress("row", o.h, o.quiet);
        const auto t0 = std::chrono::steady_clock::now();
        run.stats = draw_julia(rule, s, julia_region_default(rule.bits), panel, ctx, [&](int rows) {
            progress.step(rows);
            return true;
        });
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    run.minus_a = julia_orbit(rule, s, OrbitRule::MinusA).count;
    run.plus_a = julia_orbit(rule, s, OrbitRule::PlusA).count;
    Rgb colours[kPanelColours];
    for (int i = 0; i < kPanelColours; ++i) {
        colours[i] = panel_colour(i);
    }
    const auto write = [&](std::FILE* f, std::string& e) {
        return png_write_image(f, panel.pix.data(), panel.w, panel.h, colours, kPanelColours, e);
    };
    if (o.output == "-") {
        if (!write(stdout, error)) {
            error = "cannot write the PNG to standard output: " + error;
            return false;
        }
        return true;
    }
    return file_save(o.output, write, error);
}
