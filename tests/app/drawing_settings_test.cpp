// The settings of the drawing: their values, and what the program makes of
// them.
#include "app/drawing_settings.h"

#include <gtest/gtest.h>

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
