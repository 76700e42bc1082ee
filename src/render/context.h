// A drawing context: what a drawing of pictures uses besides the picture
// and what it draws on. draw_picture and draw_poster (render/sweep.h,
// render/poster.h) take one by reference; nothing else in the renderer is
// shared between drawings, so each caller makes the context it needs (the
// picture cycle, explore mode, the render tool, the page, each test).
//
// A context owns its worker pool and threads, the wave sweep's memory, the
// kernel choice, and two memories of the drawings before, each with its own
// switch:
//   first hits   what the last drawing saw along every line of sight
//                (render/fast/first_hits.h): a view moved from it by whole
//                sample steps knows the outcome of most of its samples;
//   count table  the escape counts of the samples tested for recent views
//                (render/fast/count_table.h), for the samples the first
//                hits do not know.
// Both leave the pictures as they are; they only spare orbit tests.
//
// A context serves one drawing at a time (the checked builds stop a second
// one that comes meanwhile). Two contexts draw at once on threads of their
// own, and a slice callback of a drawing may draw another picture with
// another context, on any number of threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/fast/count_table.h"
#include "render/fast/first_hits.h"
#include "render/fast/kernel_choice.h"
#include "render/fast/pool.h"
#include "render/fast/wave_sweep.h"

struct DrawingOptions {
    int threads = 0;  // drawing threads, the calling one among them; 0: every core
    KernelChoice kernel;
    bool first_hits = false;            // keep the first hits of every drawing for the next
    std::size_t count_table_bytes = 0;  // the count table's memory; 0: none
    // From how many steps a test on the table pays (CountTable::end_drawing);
    // 0: it is always used, for tests and benchmarks.
    std::uint64_t count_table_pays_from = CountTable::kPaysFrom;
};

class DrawingContext {
  public:
    explicit DrawingContext(const DrawingOptions& options = {});
    ~DrawingContext();
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    int threads() const { return threads_; }
    const KernelChoice& kernel() const { return kernel_; }
    // The memories of the drawings before; null when switched off. The
    // count table is null too when its memory could not be had.
    FirstHits* first_hits() { return first_hits_.get(); }
    CountTable* count_table() { return count_table_.get(); }
    // Forget what the drawings before left, as a new context.
    void forget();

    WorkerPool& pool() { return pool_; }
    // The wave sweep's tools: the pool, the threads, the memories.
    WaveTools wave_tools() {
        return {pool_, threads_, wave_, first_hits_.get(), count_table_.get()};
    }

    // Held by a drawing for as long as it uses the context.
    class InUse {
      public:
        explicit InUse(DrawingContext& ctx);
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

      private:
        DrawingContext& ctx_;
    };

  private:
    int threads_;
    KernelChoice kernel_;
    WorkerPool pool_;
    WaveMemory wave_;
    std::unique_ptr<FirstHits> first_hits_;
    std::unique_ptr<CountTable> count_table_;
    std::atomic<bool> in_use_{false};
};
