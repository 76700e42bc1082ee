// The one table of settings against what is written about them: the README's
// table of settings and the manual page's ENVIRONMENT hold every setting of
// the table, and name no CUBIC3D_ setting that is not in it.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_end.h"
#include "support/source_file.h"

namespace {

std::set<std::string> table_names() {
    std::set<std::string> names;
    for (const Setting& s : kSettings) {
        names.insert(std::string(s.name));
    }
    return names;
}

// Every CUBIC3D_ name in TEXT.
std::set<std::string> names_in(const std::string& text) {
    std::set<std::string> names;
    constexpr std::string_view kHead = "CUBIC3D_";
    for (std::size_t at = text.find(kHead); at != std::string::npos;
         at = text.find(kHead, at + 1)) {
        std::size_t end = at + kHead.size();
        while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') ||
                                     (text[end] >= '0' && text[end] <= '9') || text[end] == '_')) {
            ++end;
        }
        names.insert(text.substr(at, end - at));
    }
    return names;
}

}  // namespace

TEST(Settings, ReadmeAndManualPageHoldTheTable) {
    const std::string readme = source_file("README.md");
    const std::string page = source_file("packaging/cubic3d.6");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(page.empty());
    const std::string table = block_from(readme, "| Environment variable | Effect |");
    ASSERT_FALSE(table.empty());
    std::set<std::string> in_table, in_page;
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(std::string(s.name));
        // A row of the README's table for each of its values, and the values
        // in its entry of the manual page.
        const std::string values(s.values);
        for (std::size_t at = 0; at <= values.size();) {
            const std::size_t bar = std::min(values.find('|', at), values.size());
            const std::string value = values.substr(at, bar - at);
            at = bar + 1;
            if (value == "0") {
                continue;  // the default of a switch, described in the row of 1
            }
            EXPECT_NE(table.find("| `" + std::string(s.name) + "=" + value + "`"),
                      std::string::npos)
                << value;
        }
        const std::size_t entry = page.find(".TP\n.B " + std::string(s.name) + "\n");
        EXPECT_NE(entry, std::string::npos);
        EXPECT_GT(entry, page.find(".SH ENVIRONMENT"));
        EXPECT_LT(entry, page.find(".SH FILES"));
    }
    EXPECT_EQ(names_in(table), table_names());
    EXPECT_EQ(names_in(readme), table_names());
    EXPECT_EQ(names_in(page), table_names());
    std::vector<std::string> environment;
    for (const std::string& tag : man_tags(page, "ENVIRONMENT")) {
        if (tag.starts_with("CUBIC3D_")) {
            environment.push_back(tag);
        }
    }
    EXPECT_EQ(environment.size(), std::size(kSettings));
}

// Each row is whole: a name of its own, values for the usage, what a bad
// value is told, and a help text.
TEST(Settings, EveryRowIsWhole) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(std::string(s.name));
        EXPECT_TRUE(s.name.starts_with("CUBIC3D_"));
        EXPECT_FALSE(s.values.empty());
        EXPECT_FALSE(s.accepted.empty());
        EXPECT_FALSE(s.help.empty());
        EXPECT_EQ(&setting("CUBIC3D_WINDOW") == &s, s.name == "CUBIC3D_WINDOW");
    }
    EXPECT_EQ(table_names().size(), std::size(kSettings));
}

// A value the parse does not take ends the program with the row's words.
TEST(SettingsDeathTest, ABadValueEndsWithTheAcceptedValues) {
    setenv("CUBIC3D_SCALE", "whole", 1);
    const auto parse = [](std::string_view v) -> std::optional<int> {
        return v.empty() ? std::optional<int>(1) : std::nullopt;
    };
    EXPECT_EXIT(end_as_program([&] { setting_or_exit(setting("CUBIC3D_SCALE"), +parse); }),
                ::testing::ExitedWithCode(2), "^cubic3d: CUBIC3D_SCALE must be fill or integer\n$");
    unsetenv("CUBIC3D_SCALE");
    EXPECT_EQ(setting_or_exit(setting("CUBIC3D_SCALE"), +parse), 1);
}
