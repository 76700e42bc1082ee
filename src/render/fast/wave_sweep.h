// The wave sweep: the fast renderer that the program draws with
// (draw_picture), and the posters' (draw_poster). The rows of every slice
// are cut into blocks, small units of work that the threads take from a
// shared supply; a block can be taken as soon as the rows of the slice
// above that it reads are done, so the slices run down the cube as a
// wavefront (render/fast/wave_sweep.cpp says why that is exact). It draws
// what the reference sweep (render/sweep.h) draws.
#pragma once

#include <memory>
#include <vector>

#include "common/ahide.h"
#include "common/state.h"
#include "render/fast/count_table.h"
#include "render/fast/first_hits.h"
#include "render/fast/pool.h"
#include "volume/cover_map.h"
#include "volume/drawing.h"
#include "volume/sweep_slice.h"

// What the wave sweep keeps from one drawing to the next: the owner map,
// the counts of its points and the places of the slices in the works (some
// 2.5 MB for the program's cubes, made by the first drawing; a poster's
// cube takes more, some 8 PLEN^2 bytes, from its first drawing on). One
// drawing at a time.
class WaveMemory {
  public:
    WaveMemory();
    ~WaveMemory();
    WaveMemory(const WaveMemory&) = delete;
    WaveMemory& operator=(const WaveMemory&) = delete;

    struct Buffer;
    Buffer& buffer();

  private:
    std::unique_ptr<Buffer> buf_;
};

// What a wave sweep draws with, all of it a drawing context's
// (render/context.h): its pool and threads, its memory, and the two
// memories of the drawings before, each null when it is off. The first
// hits tell the rows the outcome of every sample that the drawing before
// tested (and are left for the next); the count table gives the counts it
// has and keeps those it was missing.
struct WaveTools {
    WorkerPool& pool;
    int threads = 1;
    WaveMemory& memory;
    FirstHits* first_hits = nullptr;
    CountTable* counts = nullptr;
};

// The whole sweep with tools, slice by slice as plan lists them from the
// top (each drawn slice's kernel in its in.kernel): the drawn slices'
// points go to to.AHIDE and to.canvas and the registers they leave to
// to.regs (PLANE1 too), exactly as the slice-at-a-time sweeps give them
// (to.snap is left alone); after every slice, drawn or not, after_slice
// (when given) runs on the calling thread, and the sweep ends early when
// it answers Stop. While one slice is applied, the slices below are being
// drawn already on the other threads. Returns the counts of the slices
// applied. The cube has PMAX samples a side at most.
SweepStats wave_sweep(const WaveTools& tools, const std::vector<SlicePlan>& plan,
                      const SweepTarget& to, const SliceCallback& after_slice);

// The same for a poster's cube, up to fast::kRowMax samples a side, onto
// a coverage map sized for it (AHIDE) and canvas, with the registers in
// regs; the reports carry no map (SliceReport::AHIDE is null). A poster
// takes nothing from the drawings before: tools' memories are not used.
SweepStats wave_sweep(const WaveTools& tools, const std::vector<SlicePlan>& plan,
                      const Canvas& canvas, CoverMap& AHIDE, SweepState& regs,
                      const SliceCallback& after_slice);
