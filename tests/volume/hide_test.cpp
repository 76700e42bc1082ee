/*
 * Checks the projection of cube samples to view positions and the bit map that marks such
 * positions as hidden. Projections are compared with a table and then searched for collisions
 * within one slice. The map tests set bits through SETHIDDEN and read them back through HIDDEN, or
 * through HIDDENOLD once snapshot has copied the map. Positions span VX 0 to 511 and VY -383 to
 * 128, which takes 512 * 512 bits.
 */
#include "volume/hide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct VcoordCase {
    std::int16_t PX, PY, PZ, VX, VY;
};

// The rows follow VX = PX + PY and VY = floor((PX - PY) / 2) - PZ. For (0, 255, 255), -255 halves
// to -128, and taking off 255 gives -383, the lowest VY of the map.
TEST(Vcoord, ObliqueProjection) {
    const std::vector<VcoordCase> cases = {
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
    for (const VcoordCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.PX << ", " << c.PY << ", " << c.PZ << ")");
        const ViewPos v = VCOORD(c.PX, c.PY, c.PZ);
        EXPECT_EQ(v.VX, c.VX);
        EXPECT_EQ(v.VY, c.VY);
    }
}

// Halving PX - PY loses no information: the sum PX + PY has the same parity, so VX still tells
// which of the two differences was meant.
TEST(Vcoord, SamplesOfOneSliceNeverShareAPosition) {
    constexpr int PLEN = 256;
    std::vector<bool> seen(512 * 512);
    for (std::int16_t py = 0; py < PLEN; ++py) {
        for (std::int16_t px = 0; px < PLEN; ++px) {
            const ViewPos v = VCOORD(px, py, 7);
            // The offset 383 makes the lowest VY zero, so VY + 383 stays below 512 and each pair
            // gets its own index.
            const std::size_t i = static_cast<std::size_t>(v.VX) * 512 + (v.VY + 383);
            ASSERT_FALSE(seen[i]) << px << ", " << py;
            seen[i] = true;
        }
    }
}

// A current map and a snapshot, both cleared.
class HideTest : public testing::Test {
  protected:
    // GoogleTest builds a new fixture for each TEST_F, so bits set in one test do not reach the
    // next.
    AHIDETYP AHIDE{};
    std::unique_ptr<AHIDETYP> old = std::make_unique<AHIDETYP>();

    int nonzero_bytes(const AHIDETYP& m) const {
        int n = 0;
        for (std::uint8_t b : m.b) {
            n += b != 0 ? 1 : 0;
        }
        return n;
    }
};

TEST_F(HideTest, ClearedMapsAreEmpty) {
    for (int vx = 0; vx <= 511; ++vx) {
        for (int vy = -383; vy <= 128; ++vy) {
            const auto x = static_cast<std::int16_t>(vx), y = static_cast<std::int16_t>(vy);
            ASSERT_FALSE(HIDDEN(AHIDE, x, y)) << vx << ", " << vy;
            ASSERT_FALSE(HIDDENOLD(old.get(), x, y)) << vx << ", " << vy;
        }
    }
}

struct BitCase {
    std::int16_t VX, VY;
    int offset;
    std::uint8_t mask;
};

// The offset is (VX >> 3) * 512 + VY + 383 and the mask 1 << (VX & 7). For (9, 0) that is 512 +
// 383 = 895 and 0x02.
TEST_F(HideTest, SetHiddenSetsExactlyItsBit) {
    const std::vector<BitCase> cases = {
        {9, 0, 895, 0x02},  {0, -383, 0, 0x01},   {511, 128, 32767, 0x80},
        {7, -383, 0, 0x80}, {8, -383, 512, 0x01}, {0, 128, 511, 0x01},
    };
    for (const BitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.VX << ", " << c.VY << ")");
        AHIDETYP map{};
        SETHIDDEN(map, c.VX, c.VY);
        EXPECT_EQ(map.b[c.offset], c.mask);
        EXPECT_EQ(nonzero_bytes(map), 1);
        EXPECT_TRUE(HIDDEN(map, c.VX, c.VY));
    }
}

// VX 8 and 10 share byte 895 with VX 9 and differ in the mask only, while VY -1 and 1 fall in
// bytes 894 and 896.
TEST_F(HideTest, NeighboursOfASetBitStayFree) {
    SETHIDDEN(AHIDE, 9, 0);
    EXPECT_TRUE(HIDDEN(AHIDE, 9, 0));
    EXPECT_FALSE(HIDDEN(AHIDE, 8, 0));
    EXPECT_FALSE(HIDDEN(AHIDE, 10, 0));
    EXPECT_FALSE(HIDDEN(AHIDE, 9, -1));
    EXPECT_FALSE(HIDDEN(AHIDE, 9, 1));
}

TEST_F(HideTest, EveryPositionHasABitOfItsOwn) {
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
    for (std::uint8_t b : AHIDE.b) {
        ASSERT_EQ(b, 0xFF);
    }
}

TEST_F(HideTest, SettingTwiceLeavesTheBitSet) {
    // VX 9 and 10 give masks 0x02 and 0x04 in one byte. Toggling instead of setting would leave
    // 0x04 after the third call.
    SETHIDDEN(AHIDE, 9, 0);
    SETHIDDEN(AHIDE, 10, 0);
    SETHIDDEN(AHIDE, 9, 0);
    EXPECT_EQ(AHIDE.b[895], 0x06);
    EXPECT_EQ(nonzero_bytes(AHIDE), 1);
}

TEST_F(HideTest, SnapshotAnswersFromTheLastCopy) {
    SETHIDDEN(AHIDE, 100, -50);
    snapshot(old.get(), AHIDE);
    // VX 101 lies in the same byte as VX 100, so a snapshot that shared storage with the map would
    // show it at once.
    SETHIDDEN(AHIDE, 101, -50);
    SETHIDDEN(AHIDE, 0, -383);
    SETHIDDEN(AHIDE, 511, 128);

    EXPECT_TRUE(HIDDEN(AHIDE, 101, -50));
    EXPECT_TRUE(HIDDENOLD(old.get(), 100, -50));
    EXPECT_FALSE(HIDDENOLD(old.get(), 101, -50));
    EXPECT_EQ(nonzero_bytes(*old), 1);

    snapshot(old.get(), AHIDE);
    EXPECT_TRUE(HIDDENOLD(old.get(), 101, -50));
    EXPECT_TRUE(HIDDENOLD(old.get(), 0, -383));
    EXPECT_TRUE(HIDDENOLD(old.get(), 511, 128));
    // The copy is whole: every byte equal.
    for (int i = 0; i < kAhideBytes; ++i) {
        ASSERT_EQ(old->b[i], AHIDE.b[i]) << i;
    }
}

}  // namespace
