// The picture cycle's pass and its drawing, as the program, the render
// tool, the tests and the benchmarks draw them.
#include "app/picture_pass.h"

#include "common/consts.h"
#include "common/state.h"
#include "keywait/getch.h"
#include "params/getparams.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "render/axis.h"
#include "stopwatch/timer.h"

namespace {

// The counts of the cycle's last drawing.
SweepStats cycle_stats;

// The poll after every slice: Enter or Esc stay in CH and stop the drawing.
SliceNext poll_key(const SliceReport& r) {
    cycle_stats = r.total;
    if (KEYPRESSED()) {
        GETCH(0);
    }
    if (run_state.CH != 0 && run_state.CH != CR && run_state.CH != ESC) {
        run_state.CH = 0;  // any other key means nothing while drawing
        bell();
    }
    return run_state.CH == 0 ? SliceNext::Go : SliceNext::Stop;
}

// The cycle's drawing around draw(to, after_slice): no counts and no key
// yet, the stopwatch running; then its time line.
template <class DrawFn>
SweepStats cycle_drawing(const SliceWatch& watch, DrawFn&& draw) {
    cycle_stats = SweepStats{};
    run_state.CH = 0;
    TIMER(TimerMode::Start);
    const SweepTarget to{screen_canvas(), picture_state.AHIDE, *once_state.AHIDOLDPTR, sweep_state};
    cycle_stats = draw(to, [&watch](const SliceReport& r) {
        const SliceNext next = poll_key(r);
        if (watch) {
            watch(r);
        }
        return next;
    });
    TIMER(TimerMode::StopAndShow);
    return cycle_stats;
}

}  // namespace

SweepStats cycle_picture(const Picture& pic, DrawingContext& ctx, const SliceWatch& watch) {
    return cycle_drawing(watch, [&](const SweepTarget& to, const SliceCallback& after_slice) {
        return draw_picture(pic, to, ctx, after_slice);
    });
}

SweepStats cycle_picture_by(const SliceFn& slice, const Picture& pic, const SliceWatch& watch) {
    return cycle_drawing(watch, [&](const SweepTarget& to, const SliceCallback& after_slice) {
        return draw_picture_by(slice, pic, to, after_slice);
    });
}

void PICTURE(DrawingContext& ctx) {
    cycle_picture(current_picture(), ctx);
}

void picture_by(const SliceFn& slice) {
    cycle_picture_by(slice, current_picture());
}

const SweepStats& sweep_stats() {
    return cycle_stats;
}

void AXISDRAW() {
    // The grid leaves the drawing colour at COLAXIS, as its lines set it.
    SETCOLOR(COLAXIS);
    axis_draw(current_picture(), screen_canvas());
}

void AXISERASE() {
    axis_erase(once_state.layout, picture_state.AHIDE, screen_canvas());
}

void picture_pass(const std::function<void(const Picture&)>& draw) {
    CLEARDEVICE();
    GETPARAMS();
    AXISDRAW();
    draw(current_picture());
}

void picture_pass(DrawingContext& ctx) {
    CLEARDEVICE();
    GETPARAMS();
    AXISDRAW();
    PICTURE(ctx);
}
