#include "render/hide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct VCOORDCASE {
    std::int16_t PX, PY, PZ, VX, VY;
};

TEST(VCOORD, ObliqueProjection) {
    const std::vector<VCOORDCASE> cases = {
        {0, 0, 0, 0, 0},
        {1, 0, 0, 1, 0},
        {2, 0, 0, 2, 1},
        {0, 1, 0, 1, -1},  // the halving of -1 rounds down
        {0, 2, 0, 2, -1},
        {1, 1, 0, 2, 0},
        {0, 0, 1, 0, -1},
        {1, 0, 1, 1, -1},  // the same position as (0, 1, 0)
        {-1, -1, -1, -2, 1},
        {0, 3, 0, 3, -2},  // -3 halves to -2
        // The extremes of the sweep at PLEN = 256.
        {255, 255, 0, 510, 0},
        {255, 0, 0, 255, 127},
        {0, 255, 255, 255, -383},
        {255, 255, 255, 510, -255},
        // The axis grid projects one index beyond the cube.
        {256, -1, -1, 255, 129},
    };
    for (const VCOORDCASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.PX << ", " << c.PY << ", " << c.PZ << ")");
        const VPOSTYP v = VCOORD(c.PX, c.PY, c.PZ);
        EXPECT_EQ(v.VX, c.VX);
        EXPECT_EQ(v.VY, c.VY);
    }
}

TEST(VCOORD, SamplesOfOneSliceNeverShareAPosition) {
    constexpr int PLEN = 256;
    std::vector<bool> seen(512 * 512);
    for (std::int16_t py = 0; py < PLEN; ++py) {
        for (std::int16_t px = 0; px < PLEN; ++px) {
            const VPOSTYP v = VCOORD(px, py, 7);
            const std::size_t i = static_cast<std::size_t>(v.VX) * 512 + (v.VY + 383);
            ASSERT_FALSE(seen[i]) << px << ", " << py;
            seen[i] = true;
        }
    }
}

// A current map and a snapshot, both cleared.
class HIDE : public testing::Test {
  protected:
    AHIDETYP AHIDE{};
    std::unique_ptr<AHIDETYP> OLD = std::make_unique<AHIDETYP>();

    int NONZEROBYTES(const AHIDETYP& m) const {
        int n = 0;
        for (std::uint8_t b : m.B) {
            n += b != 0 ? 1 : 0;
        }
        return n;
    }
};

TEST_F(HIDE, ClearedMapsAreEmpty) {
    for (int vx = 0; vx <= 511; ++vx) {
        for (int vy = -383; vy <= 128; ++vy) {
            const auto x = static_cast<std::int16_t>(vx), y = static_cast<std::int16_t>(vy);
            ASSERT_FALSE(HIDDEN(AHIDE, x, y)) << vx << ", " << vy;
            ASSERT_FALSE(HIDDENOLD(OLD.get(), x, y)) << vx << ", " << vy;
        }
    }
}

struct BITCASE {
    std::int16_t VX, VY;
    int OFFSET;
    std::uint8_t MASK;
};

TEST_F(HIDE, SetHiddenSetsExactlyItsBit) {
    const std::vector<BITCASE> cases = {
        {9, 0, 895, 0x02},  {0, -383, 0, 0x01},   {511, 128, 32767, 0x80},
        {7, -383, 0, 0x80}, {8, -383, 512, 0x01}, {0, 128, 511, 0x01},
    };
    for (const BITCASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.VX << ", " << c.VY << ")");
        AHIDETYP map{};
        SETHIDDEN(map, c.VX, c.VY);
        EXPECT_EQ(map.B[c.OFFSET], c.MASK);
        EXPECT_EQ(NONZEROBYTES(map), 1);
        EXPECT_TRUE(HIDDEN(map, c.VX, c.VY));
    }
}

TEST_F(HIDE, NeighboursOfASetBitStayFree) {
    SETHIDDEN(AHIDE, 9, 0);
    EXPECT_TRUE(HIDDEN(AHIDE, 9, 0));
    EXPECT_FALSE(HIDDEN(AHIDE, 8, 0));
    EXPECT_FALSE(HIDDEN(AHIDE, 10, 0));
    EXPECT_FALSE(HIDDEN(AHIDE, 9, -1));
    EXPECT_FALSE(HIDDEN(AHIDE, 9, 1));
}

TEST_F(HIDE, EveryPositionHasABitOfItsOwn) {
    // Setting the positions one by one finds each one free before and set
    // after, so no two positions share a bit; at the end the map is full.
    for (int vx = 0; vx <= 511; ++vx) {
        for (int vy = -383; vy <= 128; ++vy) {
            const auto x = static_cast<std::int16_t>(vx), y = static_cast<std::int16_t>(vy);
            ASSERT_FALSE(HIDDEN(AHIDE, x, y)) << vx << ", " << vy;
            SETHIDDEN(AHIDE, x, y);
            ASSERT_TRUE(HIDDEN(AHIDE, x, y)) << vx << ", " << vy;
        }
    }
    for (std::uint8_t b : AHIDE.B) {
        ASSERT_EQ(b, 0xFF);
    }
}

TEST_F(HIDE, SettingTwiceLeavesTheBitSet) {
    SETHIDDEN(AHIDE, 9, 0);
    SETHIDDEN(AHIDE, 10, 0);
    SETHIDDEN(AHIDE, 9, 0);
    EXPECT_EQ(AHIDE.B[895], 0x06);
    EXPECT_EQ(NONZEROBYTES(AHIDE), 1);
}

TEST_F(HIDE, SnapshotAnswersFromTheLastCopy) {
    SETHIDDEN(AHIDE, 100, -50);
    SNAPSHOT(OLD.get(), AHIDE);
    SETHIDDEN(AHIDE, 101, -50);
    SETHIDDEN(AHIDE, 0, -383);
    SETHIDDEN(AHIDE, 511, 128);

    EXPECT_TRUE(HIDDEN(AHIDE, 101, -50));
    EXPECT_TRUE(HIDDENOLD(OLD.get(), 100, -50));
    EXPECT_FALSE(HIDDENOLD(OLD.get(), 101, -50));
    EXPECT_EQ(NONZEROBYTES(*OLD), 1);

    SNAPSHOT(OLD.get(), AHIDE);
    EXPECT_TRUE(HIDDENOLD(OLD.get(), 101, -50));
    EXPECT_TRUE(HIDDENOLD(OLD.get(), 0, -383));
    EXPECT_TRUE(HIDDENOLD(OLD.get(), 511, 128));
    // The copy is whole: every byte equal.
    for (int i = 0; i < AHIDEBYTES; ++i) {
        ASSERT_EQ(OLD->B[i], AHIDE.B[i]) << i;
    }
}

}  // namespace
