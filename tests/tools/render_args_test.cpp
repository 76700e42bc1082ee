// The render tool's command line, by table: what is accepted and what each
// bad argument is told.
#include "render_args.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/source_file.h"

namespace {

RenderArgs parse(const std::vector<std::string>& args) {
    std::vector<std::string_view> v(args.begin(), args.end());
    return render_args(v);
}

struct GoodCase {
    std::vector<std::string> args;
    int PICTURE, w, h;
    bool erase;
    int threads;
    bool stats;
    const char* output;
};

struct BadCase {
    std::vector<std::string> args;
    const char* says;  // a part of the error text
};

}  // namespace

TEST(RenderArgs, AcceptsWhatTheUsageShows) {
    const GoodCase cases[] = {
        {{"--picture", "1", "--output", "a.png"}, 1, 640, 480, false, 0, false, "a.png"},
        {{"--output", "a.png", "--picture", "7"}, 7, 640, 480, false, 0, false, "a.png"},
        {{"--picture", "3", "--size", "1024x768", "--erase", "--threads", "4", "--stats",
          "--output", "/tmp/x y.png"},
         3,
         1024,
         768,
         true,
         4,
         true,
         "/tmp/x y.png"},
        {{"--picture", "2", "--size", "64x64", "--output", "-"}, 2, 64, 64, false, 0, false, "-"},
        {{"--picture", "2", "--size", "4096x4096", "--output", "o"},
         2,
         4096,
         4096,
         false,
         0,
         false,
         "o"},
        {{"--picture", "2", "--size", "4096x64", "--output", "o"},
         2,
         4096,
         64,
         false,
         0,
         false,
         "o"},
        {{"--picture", "05", "--size", "0640x0480", "--output", "o"},
         5,
         640,
         480,
         false,
         0,
         false,
         "o"},
        {{"--picture", "6", "--threads", "1", "--output", "o"}, 6, 640, 480, false, 1, false, "o"},
        {{"--picture", "6", "--threads", "256", "--output", "o"},
         6,
         640,
         480,
         false,
         256,
         false,
         "o"},
    };
    for (const GoodCase& c : cases) {
        const RenderArgs r = parse(c.args);
        const std::string line = ::testing::PrintToString(c.args);
        ASSERT_EQ(r.error, "") << line;
        EXPECT_FALSE(r.help) << line;
        EXPECT_EQ(r.opts.PICTURE, c.PICTURE) << line;
        EXPECT_EQ(r.opts.w, c.w) << line;
        EXPECT_EQ(r.opts.h, c.h) << line;
        EXPECT_EQ(r.opts.erase, c.erase) << line;
        EXPECT_EQ(r.opts.threads, c.threads) << line;
        EXPECT_EQ(r.opts.stats, c.stats) << line;
        EXPECT_EQ(r.opts.output, c.output) << line;
    }
}

TEST(RenderArgs, RefusesBadArgumentsWithAReason) {
    const std::vector<std::string> ok = {"--picture", "1", "--output", "a.png"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = ok;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const BadCase cases[] = {
        {{}, "--picture is missing"},
        {{"--output", "a.png"}, "--picture is missing"},
        {{"--picture", "1"}, "--output is missing"},
        {{"--picture", "0", "--output", "a"}, "--picture must be a number from 1 to 7"},
        {{"--picture", "8", "--output", "a"}, "--picture must be a number from 1 to 7"},
        {{"--picture", "x", "--output", "a"}, "--picture must be a number from 1 to 7"},
        {{"--picture", "-1", "--output", "a"}, "--picture must be a number from 1 to 7"},
        {{"--picture", "+1", "--output", "a"}, "--picture must be a number from 1 to 7"},
        {{"--picture", " 1", "--output", "a"}, "--picture must be a number from 1 to 7"},
        {{"--picture", "1.0", "--output", "a"}, "--picture must be a number from 1 to 7"},
        {{"--picture", "", "--output", "a"}, "--picture must be a number from 1 to 7"},
        {{"--picture"}, "--picture needs a value"},
        {{"--picture", "--output", "a"}, "--picture needs a value"},
        {{"--picture", "1", "--output"}, "--output needs a value"},
        {{"--picture", "1", "--output", ""}, "--output needs a file name"},
        {with({"--size", "0x0"}), "--size must be WIDTHxHEIGHT, each 64 to 4096"},
        {with({"--size", "63x480"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640x63"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "4097x480"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640x4097"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "-640x480"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640x-480"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640x"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "x480"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640x480x2"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640x480px"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640X480"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "abcxdef"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "99999999999999999999x480"}), "--size must be WIDTHxHEIGHT"},
        {with({"--threads", "0"}), "--threads must be a number from 1 to 256"},
        {with({"--threads", "-2"}), "--threads must be a number from 1 to 256"},
        {with({"--threads", "257"}), "--threads must be a number from 1 to 256"},
        {with({"--threads", "99999999999999999999"}), "--threads must be a number from 1 to 256"},
        {with({"--threads", "4k"}), "--threads must be a number from 1 to 256"},
        {with({"--picture", "2"}), "--picture is given twice"},
        {with({"--output", "b.png"}), "--output is given twice"},
        {with({"--size", "64x64", "--size", "64x64"}), "--size is given twice"},
        {with({"--threads", "2", "--threads", "2"}), "--threads is given twice"},
        {with({"--erase", "--erase"}), "--erase is given twice"},
        {with({"--stats", "--stats"}), "--stats is given twice"},
        {with({"--colour"}), "unknown option --colour"},
        {with({"-p"}), "unknown option -p"},
        {with({"--picture=1"}), "unknown option --picture=1"},
        {with({"picture.png"}), "unexpected argument \"picture.png\""},
        {with({"-"}), "unexpected argument \"-\""},
    };
    for (const BadCase& c : cases) {
        const RenderArgs r = parse(c.args);
        EXPECT_FALSE(r.help);
        EXPECT_NE(r.error.find(c.says), std::string::npos)
            << ::testing::PrintToString(c.args) << " gave \"" << r.error << "\"";
    }
}

TEST(RenderArgs, HelpWinsWherever) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"--picture", "1", "--output", "a.png", "--help"},
                                               {"--picture", "9", "--help"},
                                               {"--bogus", "--help"}}) {
        const RenderArgs r = parse(args);
        EXPECT_TRUE(r.help) << ::testing::PrintToString(args);
        EXPECT_EQ(r.error, "");
    }
}

// The usage and the manual page show the options of the table, each with
// its value, in its order; the usage gives the ranges of the constants.
TEST(RenderArgs, UsageAndManualPageShowTheTable) {
    const std::string u = render_usage();
    const std::string page = source_file("packaging/cubic3d-render.1");
    ASSERT_FALSE(page.empty());
    const std::string usage_synopsis = u.substr(0, u.find("\nDraws"));
    const std::size_t synopsis = page.find(".SH SYNOPSIS");
    std::istringstream synopsis_lines(
        page.substr(synopsis, page.find(".SH DESCRIPTION") - synopsis));
    std::string page_synopsis;
    for (std::string line; std::getline(synopsis_lines, line);) {
        page_synopsis += roff_text(line) + " ";
    }
    std::vector<std::string> rows;
    for (const RenderOption& o : render_options()) {
        const std::string row =
            std::string(o.name) + (o.value.empty() ? "" : " ") + std::string(o.value);
        rows.push_back(row);
        EXPECT_NE(u.find(std::string("\n  ").append(row).append(" ")), std::string::npos) << row;
        EXPECT_NE(usage_synopsis.find(o.name), std::string::npos) << row;
        EXPECT_NE(page_synopsis.find(o.name), std::string::npos) << row;
    }
    EXPECT_EQ(man_tags(page, "OPTIONS"), rows);
    for (const int n : {kRenderSizeMin, kRenderSizeMax, kRenderThreadsMax}) {
        EXPECT_NE(u.find(std::to_string(n)), std::string::npos) << n;
    }
    EXPECT_EQ(u.back(), '\n');
    std::istringstream lines(u);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

// Which errors get the usage: a command line of the wrong shape does, a bad
// value gets its one line alone.
TEST(RenderArgs, TheUsageFollowsAWrongShapeOnly) {
    struct Case {
        std::vector<std::string> args;
        bool usage;
    };
    const Case cases[] = {
        {{"--picture", "0", "--output", "o"}, false},
        {{"--picture", "x", "--output", "o"}, false},
        {{"--picture", "8", "--output", "o"}, false},
        {{"--pictures", "", "--picture", "1", "--output", "o"}, false},
        {{"--picture", "1", "--size", "640x", "--output", "o"}, false},
        {{"--picture", "1", "--threads", "0", "--output", "o"}, false},
        {{"--picture", "1", "--output", ""}, false},
        {{}, true},
        {{"--picture", "1"}, true},
        {{"--picture"}, true},
        {{"--bogus"}, true},
        {{"bild.png"}, true},
        {{"--picture", "1", "--picture", "1", "--output", "o"}, true},
        {{"--list-pictures", "--picture", "1"}, true},
    };
    for (const Case& c : cases) {
        const RenderArgs r = parse(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_NE(r.error, "");
        EXPECT_EQ(r.show_usage, c.usage) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

// With --pictures, before or after it, N runs up to the most pictures a file
// holds, or is 0 for no such number (the tool checks it against the file);
// --list-pictures goes alone.
TEST(RenderArgs, PictureFileAndTheListOfPictures) {
    struct Case {
        std::vector<std::string> args;
        int picture;
        const char* pictures;
        const char* error;  // a part of it, or empty: accepted
    };
    const Case cases[] = {
        {{"--pictures", "my.toml", "--picture", "12", "--output", "o"}, 12, "my.toml", ""},
        {{"--picture", "999", "--output", "o", "--pictures", "-"}, 999, "-", ""},
        {{"--picture", "7", "--output", "o"}, 7, "", ""},
        // The tool checks these against the file, and says its range.
        {{"--picture", "1000", "--pictures", "p", "--output", "o"}, 0, "p", ""},
        {{"--picture", "x", "--pictures", "p", "--output", "o"}, 0, "p", ""},
        {{"--picture", "8", "--output", "o"}, 0, "", "from 1 to 7"},
        {{"--pictures", "p", "--output", "o"}, 0, "", "--picture is missing"},
        {{"--pictures", "", "--picture", "1", "--output", "o"}, 0, "", "needs a file name"},
        {{"--picture", "1", "--output", "o", "--pictures"}, 0, "", "--pictures needs a value"},
        {{"--pictures", "p", "--pictures", "q", "--picture", "1", "--output", "o"},
         0,
         "",
         "--pictures is given twice"},
        {{"--list-pictures", "--picture", "1"}, 0, "", "takes no other arguments"},
        {{"--picture", "1", "--output", "o", "--list-pictures"}, 0, "", "takes no other arguments"},
        {{"--list-pictures", "--list-pictures"}, 0, "", "takes no other arguments"},
    };
    for (const Case& c : cases) {
        const RenderArgs r = parse(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_FALSE(r.list_pictures);
        if (*c.error == '\0') {
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.opts.PICTURE, c.picture);
            EXPECT_EQ(r.opts.pictures, c.pictures);
        } else {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
    const RenderArgs list = parse({"--list-pictures"});
    EXPECT_TRUE(list.list_pictures);
    EXPECT_EQ(list.error, "");
    EXPECT_TRUE(parse({"--list-pictures", "--help"}).help);
}
