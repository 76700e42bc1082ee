#include "explore/session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "params/getparams.h"

namespace {

constexpr std::int16_t kPlen = 238;

constexpr ExploreKeyCode ext(std::uint8_t c) {
    return {true, c};
}
constexpr ExploreKeyCode chr(char c) {
    return {false, static_cast<std::uint8_t>(c)};
}

// The README's table of explore keys has a row for every row of the key
// table, and no other but F12, which the back end handles.
TEST(ExploreKeys, TheReadmeListsThem) {
    std::ifstream in(std::string(C3_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in);
    std::string line;
    bool section = false;
    std::set<std::string> readme;
    while (std::getline(in, line)) {
        if (line.starts_with("## ")) {
            section = line == "## Exploring";
        } else if (section && line.starts_with("| ") && !line.starts_with("| Key |")) {
            readme.insert(line.substr(2, line.find(" |", 2) - 2));
        }
    }
    std::set<std::string> table = {"F12"};
    for (const ExploreKey& k : explore_keys()) {
        table.emplace(k.row);
    }
    EXPECT_EQ(readme, table);
}

TEST(ExploreKeys, EveryKeyOnceAndUnknownOnesRing) {
    std::set<std::pair<bool, int>> seen;
    for (const ExploreKey& k : explore_keys()) {
        EXPECT_TRUE(seen.insert({k.key.extended, k.key.code}).second) << k.name;
        EXPECT_EQ(explore_key(k.key)->name, k.name);
    }
    Explore e = explore_start(preset(1), 1);
    for (const ExploreKeyCode unknown : {chr('x'), chr('\r'), ext(59), chr(' ')}) {
        const ExploreStep s = explore_step(e, unknown, std::nullopt, kPlen);
        EXPECT_TRUE(s.bell);
        EXPECT_FALSE(s.redraw);
    }
    EXPECT_EQ(e.view, preset(1));
}

// Backspace goes back one view at a time, exactly; Home goes to the first
// view, and is itself a step that Backspace undoes.
TEST(ExploreSession, BackspaceAndHomeReturnExactly) {
    Explore e = explore_start(preset(2), 2);
    std::vector<PictureParams> seen = {e.view};
    for (const ExploreKeyCode k : {ext(77), chr('+'), chr('}'), chr('i'), ext(73 + 128)}) {
        EXPECT_TRUE(explore_step(e, k, std::nullopt, kPlen).redraw);
        seen.push_back(e.view);
    }
    EXPECT_TRUE(explore_step(e, ext(71), std::nullopt, kPlen).redraw);
    EXPECT_EQ(e.view, preset(2));
    EXPECT_TRUE(explore_step(e, chr('\b'), std::nullopt, kPlen).redraw);
    EXPECT_EQ(e.view, seen.back());
    for (std::size_t i = seen.size() - 1; i-- > 0;) {
        EXPECT_TRUE(explore_step(e, chr('\b'), std::nullopt, kPlen).redraw);
        EXPECT_EQ(e.view, seen[i]) << i;
    }
    const ExploreStep none = explore_step(e, chr('\b'), std::nullopt, kPlen);
    EXPECT_TRUE(none.bell);
    EXPECT_EQ(e.view, preset(2));
    EXPECT_FALSE(e.message.empty());
}

// A refused key rings, says why, and is no step to go back from.
TEST(ExploreSession, RefusedKeysLeaveTheHistory) {
    Explore e = explore_start(preset(5), 5);
    EXPECT_TRUE(explore_step(e, chr('+'), std::nullopt, kPlen).redraw);
    const PictureParams zoomed = e.view;
    const ExploreStep refused = explore_step(e, chr('+'), std::nullopt, kPlen);
    EXPECT_TRUE(refused.bell);
    EXPECT_FALSE(refused.redraw);
    EXPECT_EQ(e.view, zoomed);
    EXPECT_NE(e.message.find("below 1/4096"), std::string::npos);
    EXPECT_EQ(e.before.size(), 1u);
    // The next key clears the message.
    explore_step(e, ext(77), std::nullopt, kPlen);
    EXPECT_EQ(e.message, "");
}

TEST(ExploreSession, SaveHelpAndEnd) {
    Explore e = explore_start(preset(1), 1);
    EXPECT_TRUE(explore_step(e, chr('s'), std::nullopt, kPlen).save);
    explore_step(e, chr('h'), std::nullopt, kPlen);
    EXPECT_TRUE(e.help);
    explore_step(e, chr('H'), std::nullopt, kPlen);
    EXPECT_FALSE(e.help);
    EXPECT_FALSE(e.ended);
    explore_step(e, chr('\x1b'), std::nullopt, kPlen);
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.view, preset(1));
}

// The wheel zooms about the sample under the pointer, or about the centre
// when there is none, as + and - do.
TEST(ExploreSession, TheWheelZoomsAboutThePointer) {
    Explore e = explore_start(preset(1), 1);
    explore_step(e, ext(kWheelUp), std::nullopt, kPlen);
    EXPECT_EQ(e.view, zoom_view(preset(1), true, kPlen).view);
    e = explore_start(preset(1), 1);
    explore_step(e, ext(kWheelDown), SampleIndex{1, 2, 3}, kPlen);
    EXPECT_EQ(e.view, zoom_view_about(preset(1), false, {1, 2, 3}, kPlen).view);
}

}  // namespace
