#include "platform/png/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/graphfixture.h"
#include "platform/screen.h"

namespace fs = std::filesystem;

namespace {

// What a PNG file holds, read back with libpng (indices unpacked to one a byte).
struct PNGINFOTYP {
    png_uint_32 W = 0, H = 0;
    int DEPTH = 0, COLORTYPE = 0, NPALETTE = 0;
    png_color PALETTE[256] = {};
};

// Plain data only between setjmp and longjmp; pix has room for cap bytes.
bool READPNG(const char* path, PNGINFOTYP* info, unsigned char* pix, std::size_t cap) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pi = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pi, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, pi);
    int interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(png, pi, &info->W, &info->H, &info->DEPTH, &info->COLORTYPE, &interlace,
                 &compression, &filter);
    png_colorp palette = nullptr;
    if (png_get_PLTE(png, pi, &palette, &info->NPALETTE) != 0) {
        for (int i = 0; i < info->NPALETTE; ++i) {
            info->PALETTE[i] = palette[i];
        }
    }
    png_set_packing(png);
    png_read_update_info(png, pi);
    const bool fits =
        static_cast<std::size_t>(info->W) * info->H <= cap && png_get_rowbytes(png, pi) == info->W;
    for (png_uint_32 y = 0; fits && y < info->H; ++y) {
        png_read_row(png, pix + static_cast<std::size_t>(y) * info->W, nullptr);
    }
    png_destroy_read_struct(&png, &pi, nullptr);
    std::fclose(f);
    return fits;
}

std::string SLURP(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> NAMES(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

class PngTest : public GraphTest {
  protected:
    void SetUp() override {
        GraphTest::SetUp();
        DIR = fs::temp_directory_path() /
              ("c3png-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(DIR);
        fs::create_directories(DIR);
    }
    void TearDown() override {
        fs::remove_all(DIR);
        GraphTest::TearDown();
    }
    // A screen with every colour index on it and a palette of our own.
    static void DRAWSAMPLE() {
        OPENCUSTOM(37, 11);  // odd width: the last byte of a 4-bit row is half used
        for (int i = 0; i < 16; ++i) {
            SETRGBPALETTE(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i * 4),
                          static_cast<std::int16_t>(63 - i), static_cast<std::int16_t>(i & 7));
        }
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 37; ++x) {
                PUTPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                         static_cast<std::int16_t>((x + 3 * y) % 16));
            }
        }
    }
    fs::path DIR;
};

}  // namespace

TEST_F(PngTest, RoundTripKeepsIndicesAndPalette) {
    DRAWSAMPLE();
    SETPALETTE(15, 2);  // index 15 shows entry 2
    const fs::path file = DIR / "shot.png";
    std::string error;
    ASSERT_TRUE(PNGSAVE(file.string(), error)) << error;
    PNGINFOTYP info;
    std::vector<unsigned char> pix(37 * 11);
    ASSERT_TRUE(READPNG(file.c_str(), &info, pix.data(), pix.size()));
    EXPECT_EQ(info.W, 37u);
    EXPECT_EQ(info.H, 11u);
    EXPECT_EQ(info.COLORTYPE, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(info.DEPTH, 4);
    ASSERT_EQ(info.NPALETTE, 16);
    for (int i = 0; i < 16; ++i) {
        const RGBTYP c = SCRCOLOUR(i);
        EXPECT_EQ(info.PALETTE[i].red, (c.R << 2) | (c.R >> 4)) << i;
        EXPECT_EQ(info.PALETTE[i].green, (c.G << 2) | (c.G >> 4)) << i;
        EXPECT_EQ(info.PALETTE[i].blue, (c.B << 2) | (c.B >> 4)) << i;
    }
    EXPECT_EQ(info.PALETTE[15].green, (61 << 2) | (61 >> 4));  // entry 2's green
    EXPECT_EQ(info.PALETTE[0].green, 255);                     // 63 widens to 255
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 37; ++x) {
            ASSERT_EQ(pix[static_cast<std::size_t>(y) * 37 + x], SCRPIXEL(x, y)) << x << "," << y;
        }
    }
}

TEST_F(PngTest, FixedColourAdaptersExportTheColoursTheyShow) {
    ASSERT_EQ(OPEN(CGA, CGAC0), GROK);
    PUTPIXEL(0, 0, 4);
    const fs::path file = DIR / "cga.png";
    std::string error;
    ASSERT_TRUE(HLSAVEPNG(file.string(), error)) << error;
    PNGINFOTYP info;
    std::vector<unsigned char> pix(320 * 200);
    ASSERT_TRUE(READPNG(file.c_str(), &info, pix.data(), pix.size()));
    EXPECT_EQ(pix[0], 4);
    // Index 4 shows CGA colour 1, green (0, 42, 0).
    EXPECT_EQ(info.PALETTE[4].red, 0);
    EXPECT_EQ(info.PALETTE[4].green, (42 << 2) | (42 >> 4));
}

TEST_F(PngTest, SaveReplacesAnExistingFileAndLeavesNothingElse) {
    DRAWSAMPLE();
    const fs::path file = DIR / "shot.png";
    std::ofstream(file) << "old picture";
    std::string error;
    ASSERT_TRUE(PNGSAVE(file.string(), error)) << error;
    EXPECT_EQ(SLURP(file).substr(1, 3), "PNG");
    EXPECT_EQ(NAMES(DIR), std::set<std::string>{"shot.png"});
}

TEST_F(PngTest, FailedSaveLeavesTheTargetUntouchedAndNoTemporary) {
    const fs::path file = DIR / "shot.png";
    std::ofstream(file) << "old picture";
    std::string error;
    // Graphics closed: nothing to write.
    EXPECT_FALSE(PNGSAVE(file.string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(SLURP(file), "old picture");
    EXPECT_EQ(NAMES(DIR), std::set<std::string>{"shot.png"});

    // The target is a directory: the rename fails, the directory stays.
    DRAWSAMPLE();
    fs::create_directories(DIR / "sub");
    error.clear();
    EXPECT_FALSE(PNGSAVE((DIR / "sub").string(), error));
    EXPECT_NE(error.find("sub"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(DIR / "sub"));
    EXPECT_EQ(NAMES(DIR), (std::set<std::string>{"shot.png", "sub"}));
}

TEST_F(PngTest, SaveIntoAMissingDirectoryFailsClearly) {
    DRAWSAMPLE();
    std::string error;
    const fs::path missing = DIR / "missing";
    EXPECT_FALSE(PNGSAVE((missing / "shot.png").string(), error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(NAMES(DIR).empty());
    error.clear();
    EXPECT_FALSE(PNGSAVE("", error));
    EXPECT_FALSE(error.empty());
    std::string saved;
    error.clear();
    EXPECT_FALSE(PNGSAVENEXT(missing.string(), "cubic3d", saved, error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_TRUE(saved.empty());
}

TEST_F(PngTest, SaveNextTakesTheNextFreeNameAndNeverOverwrites) {
    DRAWSAMPLE();
    std::ofstream(DIR / "cubic3d-0001.png") << "first";
    std::ofstream(DIR / "cubic3d-0003.png") << "third";
    std::string saved, error;
    ASSERT_TRUE(PNGSAVENEXT(DIR.string(), "cubic3d", saved, error)) << error;
    EXPECT_EQ(saved, (DIR / "cubic3d-0002.png").string());
    ASSERT_TRUE(PNGSAVENEXT(DIR.string() + "/", "cubic3d", saved, error)) << error;
    EXPECT_EQ(saved, (DIR / "cubic3d-0004.png").string());
    EXPECT_EQ(SLURP(DIR / "cubic3d-0001.png"), "first");
    EXPECT_EQ(SLURP(DIR / "cubic3d-0003.png"), "third");
    EXPECT_EQ(SLURP(DIR / "cubic3d-0004.png").substr(1, 3), "PNG");
    EXPECT_EQ(NAMES(DIR), (std::set<std::string>{"cubic3d-0001.png", "cubic3d-0002.png",
                                                 "cubic3d-0003.png", "cubic3d-0004.png"}));
}

TEST_F(PngTest, FailedSaveNextRemovesItsOwnFileOnly) {
    std::ofstream(DIR / "p-0001.png") << "first";
    std::string saved, error;
    EXPECT_FALSE(PNGSAVENEXT(DIR.string(), "p", saved, error));  // graphics closed
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(NAMES(DIR), std::set<std::string>{"p-0001.png"});
    EXPECT_EQ(SLURP(DIR / "p-0001.png"), "first");
}

TEST_F(PngTest, WriteErrorsAreReported) {
    DRAWSAMPLE();
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::string error;
    EXPECT_FALSE(PNGWRITE(full, error));
    EXPECT_FALSE(error.empty());
    std::fclose(full);
}
