// Posters: a picture whose cube has more samples a side than the program's
// 256, up to kPosterMax, drawn into coverage maps sized for it (CoverMap).
//
// draw_poster_by draws one slice at a time with poster_reference_slice,
// sample by sample on one thread, as the reference sweep does; draw_poster
// draws the same picture with the program's wave sweep
// (render/fast/wave_sweep.h), on every thread of its context, the orbit
// tests and the shading alike. Both call the SliceCallback after every
// slice (SliceReport::AHIDE is null: the coverage is the poster's
// CoverMap, not an AHIDETYP).
#pragma once

#include "params/picture.h"
#include "platform/canvas.h"
#include "render/context.h"
#include "volume/cover_map.h"
#include "volume/drawing.h"
#include "volume/sweep_slice.h"

// A poster's coverage map, snapshot and registers: 2 * PLEN^2 / 8 bytes a
// map, 2 MB each at 2048.
struct PosterBuffers {
    explicit PosterBuffers(std::int16_t PLEN) : AHIDE(PLEN), snap(PLEN) {}
    CoverMap AHIDE;
    CoverMap snap;
    SweepState regs{};
};

using PosterSliceFn = SweepStats (*)(const SliceIn& in, const Canvas& to, SweepState& s,
                                     CoverMap& AHIDE, const CoverMap& snap);

// The reference slice on a poster's maps: sweep_slice with the orbit test.
SweepStats poster_reference_slice(const SliceIn& in, const Canvas& to, SweepState& s,
                                  CoverMap& AHIDE, const CoverMap& snap);

// Picture pic (its layout up to kPosterMax samples a side, maps sized for
// it) onto to, one slice at a time with slice. Clears the maps first.
SweepStats draw_poster_by(PosterSliceFn slice, const Picture& pic, PosterBuffers& maps,
                          const Canvas& to, const SliceCallback& after_slice = {});

// The same picture with the wave sweep on ctx's threads, with its kernel
// (a poster takes nothing from the drawings before).
SweepStats draw_poster(const Picture& pic, PosterBuffers& maps, const Canvas& to,
                       DrawingContext& ctx, const SliceCallback& after_slice = {});
