/*
 * A hold is only a flag here: it never blocks backend_present, and present_reset clears it without
 * presenting.
 */
#include "platform/present.h"

#include "platform/core.h"
#include "platform/i_backend.h"

namespace {

bool held = false;

}  // namespace

void screen_hold(bool on) {
    held = on;
    if (!on) {
        backend_present();
    }
}

bool screen_held() {
    return held;
}

void screen_show() {
    backend_present();
}

void present_reset() {
    held = false;
}
