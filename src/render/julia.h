// The Julia panel of a sample (volume/julia.h) drawn fast: its rows in the
// row kernels' lanes (render/fast/julia_rows.h) on the drawing context's
// threads, then its colours, then the critical orbits over them; every
// pixel exactly julia_panel_portable's.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/panel.h"
#include "render/context.h"
#include "render/fast/julia_rows.h"
#include "volume/julia.h"

struct JuliaStats {
    bool whole = false;            // drawn to the end (not stopped)
    std::uint64_t points = 0;      // points tested
    std::uint64_t iterations = 0;  // the sum of their counts
};

// The panel of sample s by rule over region r, panel.w x panel.h, drawn
// with ctx. go_on, when given, is asked between bands of rows on the
// calling thread, with the rows drawn so far; once it says no the drawing
// stops, and the panel is left as it is, part drawn (whole is false).
JuliaStats draw_julia(const JuliaRule& rule, const JuliaSample& s, const JuliaRegion& r,
                      PanelImage& panel, DrawingContext& ctx,
                      const std::function<bool(int rows)>& go_on = {},
                      JuliaKernel kernel = JuliaKernel::Fastest);
