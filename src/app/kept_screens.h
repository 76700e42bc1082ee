// The finished screens of the views that explore mode's play showed, kept
// so that a play coming back over them shows each one again at once instead
// of drawing it: its colour indices and its coverage map (which the
// pointer's read-out asks), packed, within a budget of bytes. The screen
// used longest ago goes first. A view is known by what its drawing takes of
// it, its start values and edge in whole fixed-point units, so that views
// that draw alike are one: a play from Im b 1.37 (5611.52 units, drawn as
// 5612) comes back to 5612 units, not to 1.37.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <span>
#include <vector>

#include "common/ahide.h"
#include "common/state.h"

class KeptScreens {
  public:
    explicit KeptScreens(std::size_t budget) : budget_(budget) {}

    // The screen of view, whose caption is picture number picture: pix, its
    // colour indices (0 ... 15), and cover. It replaces one kept for the
    // same view; one that alone is beyond the budget is not kept.
    void keep(const PictureParams& view, int picture, std::span<const std::uint8_t> pix,
              const AHIDETYP& cover);
    // The screen kept for view into pix (as many indices as it was kept
    // with) and cover; false, and both as they were, when there is none.
    bool find(const PictureParams& view, int picture, std::span<std::uint8_t> pix, AHIDETYP& cover);

    std::size_t size() const { return kept_.size(); }
    // The bytes the kept screens take, packed.
    std::size_t bytes() const { return bytes_; }

  private:
    struct Kept {
        PictureParams view;
        int picture = 0;
        std::size_t pixels = 0;
        std::vector<std::uint8_t> packed;
    };
    std::list<Kept>::iterator at(const PictureParams& view, int picture);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Kept> kept_;  // the one used last first
};

// The packing, exposed for its tests: two colour indices to a byte, then
// runs of equal bytes (PackBits: a count byte, then as many bytes as it
// says, or one byte repeated), then the coverage map the same way. The
// screens of explore mode are mostly black, and the map mostly empty.
std::vector<std::uint8_t> pack_screen(std::span<const std::uint8_t> pix, const AHIDETYP& cover);
// pack_screen's bytes back into pix and cover; false when they are not
// what pack_screen made of pix.size() indices.
bool unpack_screen(std::span<const std::uint8_t> packed, std::span<std::uint8_t> pix,
                   AHIDETYP& cover);
