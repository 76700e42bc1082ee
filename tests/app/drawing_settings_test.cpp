// The settings of the drawing: their values, and what the program makes of
// them.
#include "app/drawing_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

TEST(DrawingSettings, CountTableTakesWholeMiB) {
    struct Case {
        const char* text;
        std::optional<std::size_t> mib;
    };
    const Case cases[] = {
        {"", 256},
        {"0", 0},
        {"1", 1},
        {"1024", 1024},
        {"65536", 65536},
        {"65537", {}},
        {"-1", {}},
        {"12x", {}},
        {" 12", {}},
        {"1.5", {}},
        {"99999999999999999999", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count_table_mib_of(c.text), c.mib) << '"' << c.text << '"';
    }
}

TEST(DrawingSettings, FirstHitsAreOnUnlessSwitchedOff) {
    struct Case {
        const char* text;
        std::optional<bool> on;
    };
    const Case cases[] = {
        {"", true},    {"1", true},      {"yes", true}, {"TRUE", true}, {"0", false},
        {"No", false}, {"false", false}, {"2", {}},     {"on", {}},     {" 1", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_hits_of(c.text), c.on) << '"' << c.text << '"';
    }
}

// The table's size is capped before it is taken in bytes, so that the
// largest setting cannot wrap a 32-bit size_t.
TEST(DrawingSettings, ExploreModeHasTheMemoriesTheSettingsAskFor) {
    DrawingSettings s;
    s.first_hits = false;
    s.count_table_mib = kCountTableMaxMib;
    const DrawingOptions o = explore_drawing(s);
    EXPECT_FALSE(o.first_hits);
    EXPECT_EQ(o.count_table_bytes, std::min<std::size_t>(kCountTableMaxMib, SIZE_MAX >> 20) << 20);
    s.count_table_mib = 0;
    s.first_hits = true;
    EXPECT_EQ(explore_drawing(s).count_table_bytes, 0u);
    EXPECT_TRUE(explore_drawing(s).first_hits);
}
