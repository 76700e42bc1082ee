#include "platform/strip.h"

#include <deque>
#include <utility>

#include "platform/console.h"
#include "platform/font8x8.h"
#include "platform/i_backend.h"

namespace {

struct Strip {
    std::vector<std::string> lines;
    std::uint64_t version = 0;
    std::optional<PointerAt> pointer;
    bool input = false;
    bool pressed = false;             // the button is down, pressed over the picture
    std::optional<PointerAt> last;    // where the pointer last was over the picture
    std::deque<PointerEvent> events;  // not yet taken
    std::optional<std::string> note;
    std::string shared;  // what share_view last gave the back end
};

// More events than a program leaves waiting between two looks: the rest is
// dropped, a press with its drag and release.
constexpr std::size_t kEventsMost = 32;

Strip strip;

}  // namespace

void strip_set(std::vector<std::string> lines) {
    if (lines != strip.lines) {
        strip.lines = std::move(lines);
        ++strip.version;
    }
}

const std::vector<std::string>& strip_lines() {
    return strip.lines;
}

std::uint64_t strip_version() {
    return strip.version;
}

int strip_height() {
    return static_cast<int>(strip.lines.size()) * kStripLineHeight;
}

std::vector<std::uint8_t> strip_mask(int w) {
    const int h = strip_height();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (std::size_t line = 0; line < strip.lines.size(); ++line) {
        const int top = static_cast<int>(line) * kStripLineHeight + 1;
        int gx = 4;  // a little margin on the left
        for (const char ch : strip.lines[line]) {
            const std::uint8_t* rows = kFont8x8[static_cast<std::uint8_t>(ch)];
            for (int r = 0; r < 8; ++r) {
                for (int c = 0; c < 8 && gx + c < w; ++c) {
                    if ((rows[r] & (0x80 >> c)) != 0) {
                        mask[static_cast<std::size_t>((top + r) * w + gx + c)] = 1;
                    }
                }
            }
            gx += 8;
            if (gx >= w) {
                break;
            }
        }
    }
    return mask;
}

std::optional<PointerAt> pointer_at() {
    return strip.pointer;
}

void pointer_moved(std::optional<PointerAt> at) {
    strip.pointer = at;
    if (at) {
        strip.last = at;
    }
    if (!strip.pressed || !at) {
        return;
    }
    std::deque<PointerEvent>& q = strip.events;
    if (!q.empty() && q.back().kind == PointerEvent::Kind::Drag) {
        q.back().at = *at;
    } else if (q.size() < kEventsMost) {
        q.push_back({PointerEvent::Kind::Drag, *at});
    }
}

void pointer_input(bool on) {
    strip.input = on;
    strip.pressed = false;
    strip.events.clear();
}

bool pointer_input_on() {
    return strip.input;
}

void pointer_button(bool down) {
    if (!strip.input || down == strip.pressed) {
        return;
    }
    if (down) {
        if (!strip.pointer || strip.events.size() >= kEventsMost) {
            return;
        }
        strip.events.push_back({PointerEvent::Kind::Press, *strip.pointer});
    } else {
        // Let go off the picture: where it last was on it.
        strip.events.push_back({PointerEvent::Kind::Release, strip.pointer.value_or(*strip.last)});
    }
    strip.pressed = down;
}

void pointer_cancel() {
    if (strip.pressed) {
        strip.events.push_back({PointerEvent::Kind::Cancel, strip.pointer.value_or(*strip.last)});
        strip.pressed = false;
    }
}

std::optional<PointerEvent> pointer_event() {
    if (strip.events.empty()) {
        return std::nullopt;
    }
    const PointerEvent e = strip.events.front();
    strip.events.pop_front();
    return e;
}

bool pointer_event_waiting() {
    return !strip.events.empty();
}

void pointer_wheel(int turns) {
    if (!strip.input) {
        return;
    }
    for (; turns > 0; --turns) {
        key_push(0);
        key_push(kWheelUp);
    }
    for (; turns < 0; ++turns) {
        key_push(0);
        key_push(kWheelDown);
    }
}

void strip_note(std::string text) {
    strip.note = std::move(text);
}

bool strip_note_waiting() {
    return strip.note.has_value();
}

std::optional<std::string> strip_take_note() {
    return std::exchange(strip.note, std::nullopt);
}

void share_view(const std::string& address) {
    if (address != strip.shared) {
        strip.shared = address;
        backend_share_view(address);
    }
}

bool offer_text(const std::string& name, const std::string& text) {
    return backend_offer_text(name, text);
}

std::int32_t display_refresh_us() {
    return backend_refresh_us();
}

void strip_reset() {
    strip.lines.clear();
    ++strip.version;
    strip.pointer.reset();
    strip.input = false;
    strip.pressed = false;
    strip.last.reset();
    strip.events.clear();
    strip.note.reset();
    strip.shared.clear();
}
