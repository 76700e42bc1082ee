// Build-time converter: an uncompressed PSF1 console font with 8 x 8 glyphs
// and a Unicode table becomes a C++ header with one glyph per byte value.
//
//   c3psf2h FONT.psf Source-name output.h
//
// Byte b stands for the code point U+00bb (ISO 8859-1). The glyph of b is the
// first glyph whose Unicode table lists that code point. Control codes
// (0 ... 31, 127 ... 159) and code points the font lacks get a small hollow
// box, so that an unexpected byte stays visible on the screen.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;
constexpr std::uint8_t kPsf1Mode512 = 0x01, kPsf1ModeHasTab = 0x02, kPsf1ModeSeq = 0x04;
constexpr std::uint16_t kPsf1Separator = 0xFFFF, kPsf1StartSeq = 0xFFFE;
constexpr int kGlyphRows = 8;
constexpr std::uint8_t kBoxGlyph[kGlyphRows] = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};

int fail(const std::string& text) {
    std::fprintf(stderr, "c3psf2h: %s\n", text.c_str());
    return 1;
}

bool is_control(int b) {
    return b < 32 || (b >= 127 && b < 160);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return fail("usage: c3psf2h FONT.psf SOURCE-NAME OUTPUT.h");
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        return fail(std::string("cannot read ") + argv[1]);
    }
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    if (data.size() < 4 || data[0] != kPsf1Magic0 || data[1] != kPsf1Magic1) {
        return fail(std::string(argv[1]) + " is not a PSF1 font");
    }
    const std::uint8_t mode = data[2];
    const int charsize = data[3];
    const std::size_t glyphs = (mode & kPsf1Mode512) ? 512 : 256;
    if (charsize != kGlyphRows) {
        return fail("the font has " + std::to_string(charsize) + " rows per glyph, not 8");
    }
    if (!(mode & (kPsf1ModeHasTab | kPsf1ModeSeq))) {
        return fail("the font has no Unicode table");
    }
    const std::size_t tab = 4 + glyphs * kGlyphRows;
    if (data.size() < tab) {
        return fail("the font is truncated");
    }

    // Code point -> glyph, the first glyph that lists it. Entries after a
    // sequence start describe combining sequences and are skipped.
    std::map<std::uint32_t, std::size_t> glyphof;
    std::size_t pos = tab;
    for (std::size_t g = 0; g < glyphs; ++g) {
        bool inseq = false;
        for (;;) {
            if (pos + 2 > data.size()) {
                return fail("the Unicode table is truncated");
            }
            const std::uint16_t u = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
            pos += 2;
            if (u == kPsf1Separator) {
                break;
            }
            if (u == kPsf1StartSeq) {
                inseq = true;
            } else if (!inseq) {
                glyphof.emplace(u, g);
            }
        }
    }

    std::ostringstream out;
    out << "// Generated from " << argv[2] << " by src/platform/font/psf2h.cpp; do not edit.\n"
        << "// One 8 x 8 glyph per byte value (ISO 8859-1), rows from the top, bit 7 the\n"
        << "// leftmost pixel; control codes and missing glyphs are a hollow box.\n"
        << "#pragma once\n\n#include <cstdint>\n\n"
        << "constexpr std::uint8_t kFont8x8[256][8] = {\n";
    int missing = 0;
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t* rows = kBoxGlyph;
        const auto it = glyphof.find(static_cast<std::uint32_t>(b));
        if (!is_control(b) && it != glyphof.end()) {
            rows = &data[4 + it->second * kGlyphRows];
        } else if (!is_control(b)) {
            ++missing;
        }
        out << "    {";
        for (int r = 0; r < kGlyphRows; ++r) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", rows[r]);
            out << hex << (r + 1 < kGlyphRows ? ", " : "");
        }
        out << "},  // " << b << "\n";
    }
    out << "};\n";
    for (int b = 32; b < 127; ++b) {
        if (glyphof.find(static_cast<std::uint32_t>(b)) == glyphof.end()) {
            return fail("the font lacks the printable ASCII character " + std::to_string(b));
        }
    }

    std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        return fail(std::string("cannot write ") + argv[3]);
    }
    if (missing > 0) {
        std::fprintf(stderr, "c3psf2h: %d printable bytes have no glyph (drawn as a box)\n",
                     missing);
    }
    return 0;
}
