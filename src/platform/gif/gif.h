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

// One frame: the rectangle x, y, w, h of colour indices (row-major) that
// it changes, shown for delay hundredths of a second.
struct GifFrame {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    int delay = 0;
};

// The frames of an animation of a w x h screen, collected in memory.
class GifMovie {
  public:
    GifMovie(int w, int h, const GifPalette& palette);

    // The next picture, w * h colour indices 0 ... 15 row-major, shown for
    // delay hundredths of a second. A picture equal to the one before adds
    // its time to that one instead of a frame.
    void add(const std::uint8_t* screen, int delay);
    // Shows the last picture delay hundredths of a second longer.
    void hold(int delay);

    int width() const { return w_; }
    int height() const { return h_; }
    const GifPalette& palette() const { return palette_; }
    const std::vector<GifFrame>& frames() const { return frames_; }

  private:
    int w_, h_;
    GifPalette palette_;
    std::vector<std::uint8_t> last_;  // the picture the frames so far end with
    std::vector<GifFrame> frames_;
};

// The palette that the screen shows now, each 0 ... 63 component widened to
// 8 bits as the PNG export does.
GifPalette gif_screen_palette();

// The delay of frame i of an animation at fps frames a second, in
// hundredths: the frames start at round(i * 100 / fps), so that the delays
// add up to the right time even where 100 / fps is no whole number.
int gif_delay(int i, int fps);

// Writes movie to f as a GIF89a that loops for ever (the NETSCAPE2.0
// extension); false with error set when a write fails or the movie has no
// frame.
bool gif_write(std::FILE* f, const GifMovie& movie, std::string& error);
