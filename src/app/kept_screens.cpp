#include "app/kept_screens.h"

#include <algorithm>

#include "common/check.h"
#include "common/fixed.h"
#include "explore/view.h"

namespace {

constexpr std::size_t kRunMax = 128;  // bytes a count byte stands for, at most

// Two colour indices to a byte (the first in the low half), then the map.
std::vector<std::uint8_t> plain_bytes(std::span<const std::uint8_t> pix, const AHIDETYP& cover) {
    std::vector<std::uint8_t> plain((pix.size() + 1) / 2 + sizeof cover.b);
    for (std::size_t i = 0; i < pix.size(); ++i) {
        plain[i / 2] |= static_cast<std::uint8_t>((pix[i] & 15) << (4 * (i % 2)));
    }
    std::copy(std::begin(cover.b), std::end(cover.b), plain.end() - sizeof cover.b);
    return plain;
}

bool run_of_three(std::span<const std::uint8_t> in, std::size_t i) {
    return i + 2 < in.size() && in[i + 1] == in[i] && in[i + 2] == in[i];
}

// PackBits: a count byte c below 128 is followed by c + 1 bytes as they are;
// one above 128 by one byte that stands for 257 - c of it.
std::vector<std::uint8_t> pack_bits(std::span<const std::uint8_t> in) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t run = 1;
        while (i + run < in.size() && run < kRunMax && in[i + run] == in[i]) {
            ++run;
        }
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        // As they are, up to where three equal bytes begin: a run of two
        // saves nothing.
        const std::size_t start = i;
        while (i < in.size() && i - start < kRunMax && !run_of_three(in, i)) {
            ++i;
        }
        out.push_back(static_cast<std::uint8_t>(i - start - 1));
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(start),
                   in.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return out;
}

// pack_bits undone into out, which it must fill exactly.
bool unpack_bits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < in.size()) {
        const std::size_t c = in[i++];
        if (c < 128) {
            if (c + 1 > in.size() - i || c + 1 > out.size() - o) {
                return false;
            }
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(i), c + 1,
                        out.begin() + static_cast<std::ptrdiff_t>(o));
            i += c + 1;
            o += c + 1;
        } else if (c > 128) {
            if (i == in.size() || 257 - c > out.size() - o) {
                return false;
            }
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(o), 257 - c, in[i++]);
            o += 257 - c;
        }
    }
    return o == out.size();
}

}  // namespace

std::vector<std::uint8_t> pack_screen(std::span<const std::uint8_t> pix, const AHIDETYP& cover) {
    return pack_bits(plain_bytes(pix, cover));
}

bool unpack_screen(std::span<const std::uint8_t> packed, std::span<std::uint8_t> pix,
                   AHIDETYP& cover) {
    std::vector<std::uint8_t> plain((pix.size() + 1) / 2 + sizeof cover.b);
    if (!unpack_bits(packed, plain)) {
        return false;
    }
    for (std::size_t i = 0; i < pix.size(); ++i) {
        pix[i] = static_cast<std::uint8_t>((plain[i / 2] >> (4 * (i % 2))) & 15);
    }
    std::copy(plain.end() - sizeof cover.b, plain.end(), std::begin(cover.b));
    return true;
}

std::list<KeptScreens::Kept>::iterator KeptScreens::at(const PictureParams& view, int picture) {
    return std::find_if(kept_.begin(), kept_.end(),
                        [&](const Kept& k) { return k.picture == picture && k.view == view; });
}

void KeptScreens::keep(const PictureParams& view, int picture, std::span<const std::uint8_t> pix,
                       const AHIDETYP& cover) {
    if (const auto old = at(view, picture); old != kept_.end()) {
        bytes_ -= old->packed.size();
        kept_.erase(old);
    }
    std::vector<std::uint8_t> packed = pack_screen(pix, cover);
    packed.shrink_to_fit();
    if (packed.size() > budget_) {
        return;
    }
    while (bytes_ + packed.size() > budget_) {
        bytes_ -= kept_.back().packed.size();
        kept_.pop_back();
    }
    bytes_ += packed.size();
    kept_.push_front({view, picture, pix.size(), std::move(packed)});
}

bool KeptScreens::find(const PictureParams& view, int picture, std::span<std::uint8_t> pix,
                       AHIDETYP& cover) {
    const auto it = at(view, picture);
    if (it == kept_.end() || it->pixels != pix.size()) {
        return false;
    }
    kept_.splice(kept_.begin(), kept_, it);
    const bool unpacked = unpack_screen(it->packed, pix, cover);
    C3_ASSERT(unpacked, "a kept screen unpacks to its size");
    return unpacked;
}
