// One picture of the picture cycle, as the program, the render tool, the
// tests and the benchmarks draw it.
#include "app/picture_pass.h"

#include "params/getparams.h"
#include "platform/graph.h"
#include "render/axis.h"

void picture_pass(const std::function<void()>& draw) {
    CLEARDEVICE();
    GETPARAMS();
    AXISDRAW();
    draw();
}
