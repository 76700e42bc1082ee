// Explore mode's status strip and pointer. The strip is a few lines of text
// that the back ends show below the picture, outside the framebuffer, so
// that a saved screen and the render tool see the same picture; the
// pointer is where the mouse is over the picture, in framebuffer pixels,
// and its wheel turns arrive in the key queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int kStripLineHeight = 10;  // an 8 x 8 text row and 2 pixels of space

// The strip's lines (empty: no strip). Set before INITGRAPH, the lines'
// count gives the window room for the strip; later sets change the text.
void strip_set(std::vector<std::string> lines);
const std::vector<std::string>& strip_lines();
// Grows with every strip_set that changed the lines; back ends show the
// strip anew when it moved.
std::uint64_t strip_version();
// The strip's height in pixels, kStripLineHeight a line.
int strip_height();
// The strip as w x strip_height() bytes, 1 where a pixel of text is, else 0;
// text beyond w is cut off.
std::vector<std::uint8_t> strip_mask(int w);

struct PointerAt {
    int x = 0, y = 0;
    bool operator==(const PointerAt&) const = default;
};

// Where the pointer is over the picture; nothing when it is elsewhere.
std::optional<PointerAt> pointer_at();
// Called by back ends: the pointer moved to at (nothing: off the picture).
void pointer_moved(std::optional<PointerAt> at);

// The wheel as extended keys (0 and the code): a turn away from the user,
// and one towards. Codes that no PC key has.
constexpr std::uint8_t kWheelUp = 250;
constexpr std::uint8_t kWheelDown = 251;
// Whether wheel turns go to the key queue and the button's events to the
// program (explore mode); off, they are dropped, so that the picture cycle
// never sees them.
void pointer_input(bool on);
bool pointer_input_on();
// Called by back ends: the wheel turned by turns (above 0: away from the user).
void pointer_wheel(int turns);

// The pointer's button (the left one, or a finger on the page): pressed
// over the picture, moved while pressed, let go. The moves of a drag are
// taken together: the program sees where the pointer is, not every step
// on the way.
struct PointerEvent {
    // Cancel: the press is taken back (a second finger came): no click.
    enum class Kind { Press, Drag, Release, Cancel } kind = Kind::Press;
    PointerAt at;
    bool operator==(const PointerEvent&) const = default;
};
// Called by back ends: the button went down (true) or up where the pointer
// is (pointer_moved, called first). A press off the picture is no press.
void pointer_button(bool down);
// Called by back ends: the button is up, but a press was no click.
void pointer_cancel();
// The next event of the button, in order, or nothing.
std::optional<PointerEvent> pointer_event();
// An event of the button is waiting (nothing taken).
bool pointer_event_waiting();

// Called by back ends: what a key of their own did (F12: "screen saved to
// cubic3d-0001.png"), for explore mode's message line.
void strip_note(std::string text);
// The back end's note since the last call, or nothing.
std::optional<std::string> strip_take_note();
// A note is waiting (nothing taken).
bool strip_note_waiting();

// Text offered as a download named name where the program's files are out
// of the user's reach (the browser page): true when it was; false on the
// desktop, where the program writes its files itself.
bool offer_text(const std::string& name, const std::string& text);

// Explore mode's view as an address's part after "#" (explore/share.h),
// for the back end to share (the page's address), empty when explore mode
// ends; a text the back end has already is not given again.
void share_view(const std::string& address);

// How long the display shows one frame, in microseconds.
std::int32_t display_refresh_us();

// No strip, no pointer, no pointer input or events, no note (core_reset
// calls it).
void strip_reset();
