// Drawing contexts as the tests make them.
#pragma once

#include "render/context.h"
#include "render/fast/orbit.h"

// The options of a context that draws on threads threads (0: every core)
// with build, and keeps no memories.
inline DrawingOptions on_threads(int threads, OrbitKernel build = OrbitKernel::Fastest) {
    DrawingOptions o;
    o.threads = threads;
    o.kernel.build = build;
    return o;
}
