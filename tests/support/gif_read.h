// A GIF read back with giflib and played: the whole screen after every
// frame, each frame drawn over the one before, with the frame's delay and
// whether the file loops (the NETSCAPE2.0 extension with a count of 0).
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct GifPlayed {
    bool read = false;  // false: giflib could not read the file
    int w = 0, h = 0;
    int colours = 0;                                 // entries of the global palette
    std::vector<std::uint8_t> palette;               // r, g, b of each entry
    bool loops = false;                              // loops for ever
    std::vector<std::vector<std::uint8_t>> screens;  // after each frame, w * h indices
    std::vector<int> delays;                         // of each frame, hundredths of a second
    std::vector<int> rect_pixels;                    // w * h of each frame's rectangle
};

inline GifPlayed gif_play(const std::string& path) {
    GifPlayed p;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        return p;
    }
    if (DGifSlurp(gif) != GIF_OK || gif->SColorMap == nullptr) {
        DGifCloseFile(gif, &error);
        return p;
    }
    p.read = true;
    p.w = gif->SWidth;
    p.h = gif->SHeight;
    p.colours = gif->SColorMap->ColorCount;
    for (int i = 0; i < p.colours; ++i) {
        const GifColorType c = gif->SColorMap->Colors[i];
        p.palette.insert(p.palette.end(), {c.Red, c.Green, c.Blue});
    }
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h),
                                     static_cast<std::uint8_t>(gif->SBackGroundColor));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        for (int e = 0; e + 1 < im.ExtensionBlockCount; ++e) {
            const ExtensionBlock& a = im.ExtensionBlocks[e];
            const ExtensionBlock& b = im.ExtensionBlocks[e + 1];
            if (a.Function == APPLICATION_EXT_FUNC_CODE && a.ByteCount == 11 &&
                std::memcmp(a.Bytes, "NETSCAPE2.0", 11) == 0 && b.ByteCount == 3 &&
                b.Bytes[0] == 1 && b.Bytes[1] == 0 && b.Bytes[2] == 0) {
                p.loops = true;
            }
        }
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        p.delays.push_back(gcb.DelayTime);
        const GifImageDesc& d = im.ImageDesc;
        const int clear = gcb.TransparentColor;
        p.rect_pixels.push_back(d.Width * d.Height);
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const GifByteType v =
                    im.RasterBits[static_cast<std::size_t>(y) * static_cast<std::size_t>(d.Width) +
                                  static_cast<std::size_t>(x)];
                if (v != clear) {  // a clear pixel shows the one before
                    screen[static_cast<std::size_t>(d.Top + y) * static_cast<std::size_t>(p.w) +
                           static_cast<std::size_t>(d.Left + x)] = v;
                }
            }
        }
        p.screens.push_back(screen);
    }
    DGifCloseFile(gif, &error);
    return p;
}
