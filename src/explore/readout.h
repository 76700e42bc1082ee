// The pointer read-out: which sample of the cube a screen pixel shows.
#pragma once

#include <cstdint>
#include <optional>

#include "common/state.h"
#include "explore/view.h"
#include "volume/julia.h"

// A plotted sample: its indices, a and b in units of the width of the
// view it was found in, that width, and its escape count (ITERMAX when the
// orbit never escaped).
struct PointSample {
    SampleIndex at;
    std::int64_t AR = 0, AI = 0, BR = 0, BI = 0;
    int bits = 16;
    std::int32_t count = 0;
};

// The sample whose point the finished drawing of view v with layout l puts
// at screen pixel (x, y), or nothing when no point is there. The drawing
// plots a view position from the topmost drawn slice whose sample there is
// plotted and hides it from every slice below; so this looks down the
// slices that have a sample at (x, y) and takes the first that is plotted.
std::optional<PointSample> sample_at(const PictureParams& v, const Layout& l, int x, int y);

// Sample s at view v's width, with its count by v's orbit rule and limit: a
// sample kept from a view before (the one the Julia panel shows) in the
// view after. Nothing when v's width is narrower and cannot hold s
// exactly: a sample of a deeper view is not taken for a neighbour.
std::optional<PointSample> recount(const PointSample& s, const PictureParams& v);

// Sample s as the Julia panel takes it (volume/julia.h).
JuliaSample julia_sample_of(const PointSample& s);

// The face of the cube at screen pixel (x, y), drawn or not: the one where
// the line of sight there enters the cube; nothing beside the cube.
std::optional<CubeFace> face_at(const Layout& l, int x, int y);
