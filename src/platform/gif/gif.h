// Animated GIF of the screen, written with giflib: the 16 colours of the
// framebuffer are the palette, and each frame after the first holds only
// the rectangle in which it differs from the one before, drawn over it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A colour of the palette, 8 bits a component.
struct GifColour {
    std::uint8_t r = 0, g = 0, b = 0;
};
using GifPalette = std::array<GifColour, 16>;

struct GifFileType;

// An animation of a w x h screen, written to an open stream as it comes:
// a GIF89a that loops for ever (the NETSCAPE2.0 extension). Only one frame
// is held in memory, so that a long animation of a large screen needs no
// more than a few screens.
class GifWriter {
  public:
    GifWriter(std::FILE* f, int w, int h, const GifPalette& palette);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // The next picture, w * h colour indices 0 ... 15 row-major, shown for
    // delay hundredths of a second; the frame holds only the rectangle in
    // which it differs from the picture before. A picture equal to the one
    // before adds its time to that one instead. False when a write failed.
    bool add(const std::uint8_t* screen, int delay);
    // Writes what is left and the end of the file; false with error set
    // when a write failed (or there was no picture).
    bool finish(std::string& error);

  private:
    bool put_pending();

    std::FILE* to_;
    int w_, h_;
    GifPalette palette_;
    GifFileType* gif_ = nullptr;
    int write_errno_ = 0;
    int gif_error_ = 0;
    bool failed_ = false;
    std::vector<std::uint8_t> last_;  // the picture the frames so far end with
    // The frame not yet written, whose delay may still grow.
    struct Pending {
        bool any = false;
        bool clear = false;  // has clear pixels (all but the first frame)
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        int delay = 0;
    } pending_;

    friend int gif_writer_output(GifFileType*, const unsigned char*, int);
};

// The palette that the screen shows now, each 0 ... 63 component widened to
// 8 bits as the PNG export does.
GifPalette gif_screen_palette();

// The delay of frame i of an animation at fps frames a second, in
// hundredths: the frames start at round(i * 100 / fps), so that the delays
// add up to the right time even where 100 / fps is no whole number.
int gif_delay(int i, int fps);
