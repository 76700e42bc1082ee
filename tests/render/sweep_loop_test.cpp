// The slice loop: which slices are drawn and how, b of each slice, the
// keyboard poll after every slice and the stopwatch around the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/state.h"
#include "params/getparams.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/sweep.h"
#include "support/program.h"

namespace {

// What the slice loop handed to each slice.
struct SliceRecord {
    std::int16_t PZ;
    std::int64_t BR, BI;  // at the slice's first sample
    bool PLANE1;
    std::uint64_t at_ms;
};
std::vector<SliceRecord> recs;
// A key scripted while slice key_at_pz is drawn (-1: none).
int key_at_pz = -1;
std::uint8_t key_code = 0;
// Whether the recorded slices are drawn too (by the reference slice).
bool draw = false;

// Records the slice; draws nothing unless draw.
SweepStats record_slice_of(const SliceIn& in, const Canvas& to, SweepState& s, AHIDETYP& AHIDE,
                           const AHIDETYP& snap) {
    recs.push_back({in.PZ, in.BR.at, in.BI.at, s.PLANE1, headless_now()});
    if (in.PZ == key_at_pz) {
        headless_key(headless_now(), key_code);
    }
    return draw ? reference_slice(in, to, s, AHIDE, snap) : SweepStats{};
}

class SliceLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_program();
        PROGINIT();  // 640 x 480: PLEN 238
        recs.clear();
        key_at_pz = -1;
        draw = false;
    }
    void TearDown() override { PROGEXIT(); }

    void params(std::int16_t picnum) {
        run_state.PICNUM = picnum;
        CLEARDEVICE();
        GETPARAMS();
        CLEARDEVICE();  // the caption is not part of what is looked at here
    }

    // The bottom text row as it is, and as the text alone in colour 10 draws it.
    static std::vector<std::uint8_t> bottom_row() {
        std::vector<std::uint8_t> row;
        for (int y = GETMAXY() - 8; y <= GETMAXY(); ++y) {
            for (int x = 0; x <= GETMAXX(); ++x) {
                row.push_back(screen_pixel(x, y));
            }
        }
        return row;
    }
    // Is the bottom row exactly the time line "Zeit = <time>"? Clears the screen.
    static bool timeline_is(const std::string& time) {
        const std::vector<std::uint8_t> shown = bottom_row();
        CLEARDEVICE();
        SETCOLOR(10);
        std::string line = "Zeit = ";
        line += time;
        OUTTEXTXY(0, static_cast<std::int16_t>(GETMAXY() - 8), line);
        return shown == bottom_row();
    }
    // Pixels that are not 0 above the bottom text row.
    static std::uint64_t lit_above() {
        std::uint64_t n = 0;
        for (int y = 0; y < GETMAXY() - 8; ++y) {
            for (int x = 0; x <= GETMAXX(); ++x) {
                n += screen_pixel(x, y) != 0 ? 1 : 0;
            }
        }
        return n;
    }
};

struct drawn {
    std::int16_t PZ;
    bool PLANE1;
};

std::vector<drawn> drawn_of() {
    std::vector<drawn> d;
    for (const auto& r : recs) {
        d.push_back({r.PZ, r.PLANE1});
    }
    return d;
}

// Groups of drawn slices from the top down: slices top ... bottom, the first
// one drawn with PLANE1 as given and the others below it with PLANE1 false.
struct Group {
    std::int16_t top, bottom;
    bool PLANE1;
};

void expect_drawn(const std::vector<Group>& groups) {
    std::vector<drawn> want;
    for (const auto& g : groups) {
        for (std::int16_t PZ = g.top; PZ >= g.bottom; --PZ) {
            want.push_back({PZ, PZ == g.top && g.PLANE1});
        }
    }
    const std::vector<drawn> got = drawn_of();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].PZ, want[i].PZ) << "slice number " << i;
        EXPECT_EQ(got[i].PLANE1, want[i].PLANE1) << "slice " << want[i].PZ;
    }
}

}  // namespace

TEST_F(SliceLoop, PresetFourDrawsEightOfEveryTwentyThree) {
    ASSERT_EQ(once_state.layout.PLEN, 238);
    params(4);
    picture_by(record_slice_of);
    // 237 ... 230, then 214 ... 207 below fifteen skipped slices, ... 7 ... 0.
    std::vector<Group> groups{{237, 230, false}};
    for (std::int16_t top = 214; top >= 7; top = static_cast<std::int16_t>(top - 23)) {
        groups.push_back({top, static_cast<std::int16_t>(top - 7), true});
    }
    expect_drawn(groups);
    EXPECT_EQ(recs.size(), 88u);
}

TEST_F(SliceLoop, PresetSixSkipsTheTopSlice) {
    params(6);
    picture_by(record_slice_of);
    expect_drawn(
        {{228, 224, true}, {172, 168, true}, {116, 112, true}, {60, 56, true}, {4, 0, true}});
}

TEST_F(SliceLoop, PictureThreeTakesImBFromReB) {
    params(3);
    ASSERT_EQ(picture_state.frame.ZSTEP, -43);
    picture_by(record_slice_of);
    ASSERT_EQ(recs.size(), 238u);
    EXPECT_EQ(recs.front().BI, -10142);
    EXPECT_EQ(recs.back().BI, 10240);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(recs[i].BR, -5071 + 43 * static_cast<int>(i)) << recs[i].PZ;
        EXPECT_EQ(recs[i].BI, 2 * recs[i].BR) << recs[i].PZ;
    }
}

TEST_F(SliceLoop, OtherPicturesKeepImBFixed) {
    for (std::int16_t n : {1, 2, 7}) {
        params(n);
        recs.clear();
        picture_by(record_slice_of);
        ASSERT_EQ(recs.size(), 238u);
        for (const auto& r : recs) {
            ASSERT_EQ(r.BI, picture_state.frame.TBEG) << "picture " << n << " slice " << r.PZ;
        }
    }
}

TEST_F(SliceLoop, AllSkippedDrawsNothingButPollsAndTimes) {
    params(1);
    picture_state.params.SLICES = std::string(1, '-');  // every slice skipped
    int polls = 0;
    headless_on_poll([&](std::uint64_t) { ++polls; });
    DrawingContext ctx;
    PICTURE(ctx);
    headless_on_poll({});
    EXPECT_EQ(polls, 238);
    EXPECT_EQ(sweep_stats().samples, 0u);
    EXPECT_EQ(sweep_stats().plotted, 0u);
    EXPECT_EQ(lit_above(), 0u);
    EXPECT_TRUE(timeline_is("0' 0.0\""));
    EXPECT_EQ(run_state.CH, 0);
}

TEST_F(SliceLoop, ACubeWithoutSamplesIsAnEmptyDrawing) {
    params(1);
    once_state.layout.PLEN = 0;
    int polls = 0;
    headless_on_poll([&](std::uint64_t) { ++polls; });
    picture_by(record_slice_of);
    headless_on_poll({});
    EXPECT_TRUE(recs.empty());
    EXPECT_EQ(polls, 0);
    EXPECT_TRUE(timeline_is("0' 0.0\""));
}

struct KeyCase {
    const char* what;
    std::vector<std::uint8_t> codes;  // waiting before the drawing starts
    std::size_t slices;               // drawn
    std::uint8_t CH;                  // left in CH
    std::size_t bells;
    bool demo;  // DEMOON afterwards
};

TEST_F(SliceLoop, KeysBetweenSlices) {
    const KeyCase cases[] = {
        {"Enter stops after the slice", {13}, 1, 13, 0, false},
        {"Esc stops after the slice", {27}, 1, 27, 0, false},
        {"Ctrl-C counts as Esc", {3}, 1, 27, 0, false},
        {"a letter rings the bell", {'x'}, 238, 0, 1, false},
        {"a digit rings the bell", {'5'}, 238, 0, 1, false},
        {"d switches demo mode", {'d'}, 238, 0, 0, true},
        {"an extended key rings the bell once", {0, 59}, 238, 0, 1, false},
        {"the key after a refused one waits for the next poll", {'x', 13}, 2, 13, 1, false},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        params(1);
        headless_keys(headless_now(), c.codes);
        picture_by(record_slice_of);
        EXPECT_EQ(recs.size(), c.slices) << c.what;
        EXPECT_EQ(run_state.CH, c.CH) << c.what;
        EXPECT_EQ(headless_bells().size(), c.bells) << c.what;
        EXPECT_EQ(run_state.DEMOON, c.demo) << c.what;
        // The stop erased a demo label that was switched on meanwhile.
        EXPECT_TRUE(timeline_is("0' 0.0\"")) << c.what;
    }
}

TEST_F(SliceLoop, AKeyDuringTheBottomSliceIsStillTaken) {
    params(1);
    key_at_pz = 0;
    key_code = 13;
    picture_by(record_slice_of);
    EXPECT_EQ(recs.size(), 238u);
    EXPECT_EQ(run_state.CH, 13);
    EXPECT_EQ(headless_pending_keys(), 0u);
}

TEST_F(SliceLoop, EnterDuringASliceStopsTheFullDrawing) {
    params(1);
    key_at_pz = 237;
    key_code = 13;
    draw = true;
    picture_by(record_slice_of);
    EXPECT_EQ(recs.size(), 1u);
    EXPECT_EQ(run_state.CH, 13);
    EXPECT_EQ(sweep_stats().samples, 238u * 238u);
    // The top slice is on the screen (it lies clear of the bottom text row).
    EXPECT_GT(sweep_stats().plotted, 0u);
    EXPECT_EQ(lit_above(), sweep_stats().plotted);
    EXPECT_TRUE(timeline_is("0' 0.0\""));
}

TEST_F(SliceLoop, SpacePausesAndThePauseCounts) {
    params(1);
    headless_key(headless_now(), ' ');
    headless_key(headless_now() + 5000, ' ');
    picture_by(record_slice_of);
    ASSERT_EQ(recs.size(), 238u);
    EXPECT_EQ(recs[0].at_ms, 0u);
    EXPECT_GE(recs[1].at_ms, 5000u);  // the pause came after the first slice
    EXPECT_LT(recs[1].at_ms, 5100u);
    EXPECT_EQ(run_state.CH, 0);
    EXPECT_TRUE(headless_bells().empty());
    EXPECT_GE(run_state.TIMSTART, 500);  // the second Space is read at 5000 ms or one poll later
    EXPECT_LE(run_state.TIMSTART, 501);
    EXPECT_TRUE(timeline_is("0' 5.0\""));
}
