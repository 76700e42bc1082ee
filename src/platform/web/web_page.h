// The page's side of the web back end: the canvas, waiting in the browser's
// event loop, Web Audio, full screen and downloads, written in JavaScript
// (web_page.cpp) and called from the back end's C++ only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/shown.h"

// Set up the canvas of the page for a w x h framebuffer; false when the page
// has no canvas that can draw.
bool page_open(int w, int h);
// Blank the canvas and stop the sound.
void page_close();
// Fit the canvas's pixels to its place on the page (real pixels on high-DPI
// screens) and return their number across and down.
void page_output_size(int& w, int& h);
// Show w x h pixels (RGBA, row-major) on the canvas as plan says, black around.
void page_show(const std::uint32_t* rgba, int w, int h, const ShownPlan& plan);
// Then the Julia panel's w x h pixels (RGBA; none: black) in rectangle to.
void page_panel(const std::uint32_t* rgba, int w, int h, const ShownRect& to);

// Give way to the browser (events, drawing of the page) until page_wake is
// called or ms milliseconds have passed; ms < 0 waits for page_wake alone.
// The caller is suspended and resumed (Asyncify); the event handlers run
// meanwhile.
void page_sleep(int ms);
// Give way to the browser once, as briefly as it allows.
void page_yield();
// Called by event handlers: end a page_sleep.
void page_wake();

// Web Audio: browsers allow sound only from a key or click on the page; the
// first key starts it (called on every key, the later calls cost nothing).
void page_sound_start();
// The speaker's tone of hz hertz, 0 for none.
void page_tone(std::uint16_t hz);
void page_bell();

// Full screen for the picture and explore mode's strip (the line of keys
// below them is not shown there), or back.
void page_toggle_full_screen();

// A mark of that name in the browser's performance timeline, now.
void page_mark(const char* name);

// Offer w x h colour indices with the 16 colours rgb (3 bytes each) as an
// indexed PNG download named name; false when the browser cannot make one.
bool page_save_png(const std::string& name, const std::uint8_t* pix, int w, int h,
                   const std::uint8_t* rgb);

// Explore mode's status strip: the text of its lines, shown below the
// canvas (empty: none); the line of keys below is explore mode's while
// there is a strip.
void page_status(const std::string& text);
// Offer text as a download named name.
void page_offer_text(const std::string& name, const std::string& text);
// The page's address: the view after its "#" (empty: none), in place of the
// address before, so that the browser's history gains no entry a move.
void page_share_view(const std::string& address);
