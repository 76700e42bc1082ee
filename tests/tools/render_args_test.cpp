// The render tool's command line, by table: what is accepted and what each
// bad argument is told.
#include "render_args.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/source_file.h"

namespace {

RenderArgs parse(const std::vector<std::string>& args) {
    std::vector<std::string_view> v(args.begin(), args.end());
    return render_args(v);
}

struct GoodCase {
    std::vector<std::string> args;
    int picture_number, w, h;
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
        {{"--picture", "2", "--size", "7680x64", "--output", "o"},
         2,
         7680,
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
        EXPECT_EQ(r.opts.picture_number, c.picture_number) << line;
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
        {with({"--size", "0x0"}), "--size must be WIDTHxHEIGHT, each 64 to 7680"},
        {with({"--size", "63x480"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640x63"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "7681x480"}), "--size must be WIDTHxHEIGHT"},
        {with({"--size", "640x7681"}), "--size must be WIDTHxHEIGHT"},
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
    // --version too goes before everything else, but after --help.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"},
                                               {"--picture", "9", "--version"},
                                               {"--list-pictures", "--version"},
                                               {"--bogus", "--version"}}) {
        const RenderArgs r = parse(args);
        EXPECT_TRUE(r.version) << ::testing::PrintToString(args);
        EXPECT_FALSE(r.help);
        EXPECT_EQ(r.error, "");
    }
    EXPECT_TRUE(parse({"--version", "--help"}).help);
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

// The fuzzer's dictionary has every option of the table, so that the
// command lines it splices reach each option's checks.
TEST(RenderArgs, FuzzDictionaryHasEveryOption) {
    const std::string dict = source_file("fuzz/renderargs.dict");
    ASSERT_FALSE(dict.empty());
    for (const RenderOption& o : render_options()) {
        EXPECT_NE(dict.find("\n\"" + std::string(o.name) + "\"\n"), std::string::npos) << o.name;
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
            EXPECT_EQ(r.opts.picture_number, c.picture);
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

// Recordings and flights: what each takes, and what a wrong combination or
// value is told (a wrong shape with the usage, a bad value without).
// A poster: --samples N or auto, where the screen holds a cube of
// (min(W, H) + 1) / 2 - 2 samples a side; it is one picture, with neither
// a recording, a flight nor the erase.
TEST(RenderArgs, PostersByTable) {
    struct Good {
        std::vector<std::string> args;
        int samples;
    };
    const Good good[] = {
        {{"--picture", "1", "--output", "o"}, 0},
        {{"--picture", "1", "--size", "3840x2160", "--samples", "auto", "--output", "o"},
         kSamplesAuto},
        {{"--picture", "1", "--samples", "auto", "--output", "o"}, kSamplesAuto},
        {{"--picture", "1", "--size", "7680x4320", "--samples", "2048", "--output", "o"}, 2048},
        {{"--picture", "1", "--size", "4100x4100", "--samples", "2048", "--output", "o"}, 2048},
        {{"--picture", "1", "--size", "604x604", "--samples", "300", "--output", "o"}, 300},
        {{"--picture", "1", "--samples", "1", "--output", "o"}, 1},
        {{"--picture", "1", "--samples", "238", "--output", "o"}, 238},
    };
    for (const Good& c : good) {
        const RenderArgs r = parse(c.args);
        ASSERT_EQ(r.error, "") << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.opts.samples, c.samples) << ::testing::PrintToString(c.args);
    }
    struct Bad {
        std::vector<std::string> args;
        const char* says;
        bool usage;
    };
    const std::vector<std::string> one = {"--picture", "1", "--output", "o"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = one;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const Bad bad[] = {
        {with({"--samples", "0"}),
         "--samples must be auto or a number of samples a side from 1 "
         "to 2048, not \"0\"",
         false},
        {with({"--samples", "2049"}), "from 1 to 2048, not \"2049\"", false},
        {with({"--samples", "AUTO"}), "--samples must be auto or a number", false},
        {with({"--samples", "-5"}), "--samples must be auto or a number", false},
        {with({"--samples"}), "--samples needs a value", true},
        // 640 x 480 holds 238 samples a side; 300 needs 604 x 604.
        {with({"--samples", "239"}),
         "--samples 239 needs a screen of at least 482x482 pixels (--size WxH); 640x480 holds "
         "238 samples a side",
         false},
        {with({"--size", "603x3000", "--samples", "300"}), "603x3000 holds 299 samples", false},
        {with({"--size", "7680x4320", "--samples", "2048", "--erase"}),
         "--samples draws one poster", true},
        {{"--picture", "1", "--samples", "auto", "--record", "r.gif"},
         "--samples draws one poster",
         true},
        {{"--pictures", "v", "--flight", "--frames", "3", "--samples", "auto", "--output", "f.gif"},
         "--samples draws one poster",
         true},
    };
    for (const Bad& c : bad) {
        const RenderArgs r = parse(c.args);
        EXPECT_NE(r.error.find(c.says), std::string::npos)
            << ::testing::PrintToString(c.args) << " gave \"" << r.error << "\"";
        EXPECT_EQ(r.show_usage, c.usage) << ::testing::PrintToString(c.args);
    }
}

TEST(RenderArgs, RecordingsAndFlightsByTable) {
    const RenderArgs rec =
        parse({"--picture", "2", "--record", "r.gif", "--every", "5", "--fps", "50", "--quiet"});
    ASSERT_EQ(rec.error, "");
    EXPECT_EQ(rec.opts.record, "r.gif");
    EXPECT_EQ(rec.opts.every, 5);
    EXPECT_EQ(rec.opts.fps, 50);
    EXPECT_TRUE(rec.opts.quiet);
    EXPECT_EQ(rec.opts.output, "");
    const RenderArgs all =
        parse({"--pictures", "v.toml", "--flight", "--frames", "240", "--output", "f/%05d.png"});
    ASSERT_EQ(all.error, "");
    EXPECT_TRUE(all.opts.flight);
    EXPECT_EQ(all.opts.frames, 240);
    EXPECT_FALSE(all.opts.only.has_value());
    const RenderArgs part = parse({"--pictures", "v.toml", "--flight", "--frames", "60-119", "--of",
                                   "240", "--output", "f/%05d.png"});
    ASSERT_EQ(part.error, "");
    EXPECT_EQ(part.opts.frames, 240);
    ASSERT_TRUE(part.opts.only.has_value());
    EXPECT_EQ(part.opts.only->first, 60);
    EXPECT_EQ(part.opts.only->last, 119);
    EXPECT_EQ(parse({"--pictures", "v", "--flight", "--frames", "2", "--list-frames"}).error, "");
    EXPECT_EQ(parse({"--pictures", "v", "--flight", "--frames", "999", "--list-frames"}).error, "");
    EXPECT_EQ(parse({"--pictures", "v", "--flight", "--frames", "240", "--output", "f.GIF"}).error,
              "");
    // Names without a format's ending are the user's to choose.
    EXPECT_EQ(parse({"--picture", "1", "--output", "bild.txt"}).error, "");
    EXPECT_EQ(parse({"--picture", "1", "--record", "bild", "--output", "bild.3"}).error, "");

    struct Case {
        std::vector<std::string> args;
        const char* says;
        bool usage;
    };
    const std::vector<std::string> fly = {"--pictures", "v", "--flight"};
    const auto flight = [&](std::vector<std::string> more) {
        std::vector<std::string> a = fly;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const Case cases[] = {
        {{"--picture", "1", "--record", ""}, "--record needs the name of the GIF file", false},
        {{"--picture", "1", "--record", "-"}, "--record needs the name of the GIF file", false},
        {{"--record", "r.gif"}, "--picture is missing", true},
        {{"--picture", "1", "--record", "r.gif", "--every", "0"},
         "--every must be a number",
         false},
        {{"--picture", "1", "--record", "r.gif", "--every", "257"}, "from 1 to 256", false},
        {{"--picture", "1", "--record", "r.gif", "--fps", "51"}, "--fps must be a number", false},
        {{"--picture", "1", "--output", "o", "--every", "2"}, "--every goes with --record", true},
        {{"--picture", "1", "--output", "o", "--fps", "2"},
         "--fps goes with --record or --flight",
         true},
        {{"--picture", "1", "--output", "o", "--quiet", "--of", "3"},
         "--of goes with --flight",
         true},
        {{"--picture", "1", "--output", "o", "--list-frames"},
         "--list-frames goes with --flight",
         true},
        {{"--flight", "--frames", "3", "--output", "f.gif"},
         "--flight needs --pictures FILE",
         true},
        {flight({"--frames", "3", "--picture", "1", "--output", "f.gif"}), "takes no --picture",
         true},
        {flight({"--output", "f.gif"}), "--flight needs --frames N", true},
        {flight({"--frames", "3"}), "--output is missing", true},
        {flight({"--frames", "0", "--output", "f.gif"}), "from 1 to 32767", false},
        {flight({"--frames", "32768", "--output", "f.gif"}), "from 1 to 32767", false},
        {flight({"--frames", "3-x", "--output", "f.gif"}), "a range A-B", false},
        {flight({"--frames", "7-3", "--of", "9", "--output", "f.gif"}), "is reversed", false},
        {flight({"--frames", "3-9", "--of", "9", "--output", "f.gif"}),
         "--frames 3-9 lies outside the flight: its frames are 0 to 8", false},
        {flight({"--frames", "3-5", "--output", "f.gif"}), "needs --of N", true},
        {flight({"--frames", "9", "--of", "9", "--output", "f.gif"}), "--of goes with --frames A-B",
         true},
        {flight({"--frames", "9", "--list-frames", "--output", "f.gif"}), "takes no --output",
         true},
        {flight({"--frames", "1000", "--list-frames"}),
         "--list-frames lists flights of up to 999 frames, the most a picture file holds; draw "
         "frame F alone with --frames F-F --of 1000",
         false},
        {flight({"--frames", "9", "--output", "-"}), "not standard output", false},
        {flight({"--frames", "9", "--output", "f.png"}), "has no number field", false},
        {flight({"--frames", "9", "--output", "%d%d.png"}), "more than one number field", false},
        {flight({"--frames", "9", "--fps", "30", "--output", "f%d.png"}),
         "--fps is the frame rate of a GIF", true},
        {{"--picture", "1", "--record", "r.gif", "--flight"}, "--record records one picture", true},
        // Frame ranges are for numbered PNG files: a GIF is the whole flight.
        {flight({"--frames", "0-4", "--of", "9", "--output", "f.gif"}),
         "--frames A-B draws frames of a flight as numbered PNG files (frames/%05d.png), not into "
         "one GIF: a GIF takes the whole flight, --frames N",
         false},
        {flight({"--frames", "0-8", "--of", "9", "--output", "F.GIF"}), "not into one GIF", false},
        // A name that asks for a format the tool does not write.
        {{"--picture", "1", "--output", "x.jpg"},
         "--output writes a PNG (NAME.png, or - for standard output), not \"x.jpg\"",
         false},
        {{"--picture", "1", "--output", "dir.png/x.JPEG"}, "not \"dir.png/x.JPEG\"", false},
        {{"--picture", "1", "--output", "x.gif"},
         "not \"x.gif\"; --record writes the drawing as a GIF",
         false},
        {{"--picture", "1", "--record", "r.png"},
         "--record writes a GIF (NAME.gif), not \"r.png\"",
         false},
        {flight({"--frames", "9", "--output", "f/%03d.jpg"}),
         "--output of a flight writes a GIF (NAME.gif) or numbered PNG files (frames/%05d.png), "
         "not \"f/%03d.jpg\"",
         false},
        {flight({"--frames", "9", "--output", "f.webp"}), "not \"f.webp\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RenderArgs r = parse(c.args);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(r.show_usage, c.usage) << r.error;
    }
}

TEST(RenderArgs, JuliaPanelsByTable) {
    const std::vector<std::string> one = {"--picture", "1", "--output", "o"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = one;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const RenderArgs numbers = parse(with({"--julia", "0.25,-0.5,+1,-8", "--size", "480x480"}));
    ASSERT_EQ(numbers.error, "");
    EXPECT_EQ(numbers.opts.julia.kind, JuliaAt::Kind::Numbers);
    EXPECT_EQ(numbers.opts.julia.numbers, (std::array<std::string, 4>{"0.25", "-0.5", "+1", "-8"}));
    EXPECT_EQ(numbers.opts.w, 480);
    const RenderArgs index = parse(with({"--julia", "0,17,237"}));
    ASSERT_EQ(index.error, "");
    EXPECT_EQ(index.opts.julia.kind, JuliaAt::Kind::Index);
    EXPECT_EQ(std::tuple(index.opts.julia.PX, index.opts.julia.PY, index.opts.julia.PZ),
              std::tuple(0, 17, 237));
    EXPECT_EQ(parse(one).opts.julia.kind, JuliaAt::Kind::None);

    struct Bad {
        std::vector<std::string> args;
        const char* says;
        bool usage;
    };
    const char* kForm = "--julia must be RE_A,IM_A,RE_B,IM_B, four numbers from -8 to 8";
    const Bad bad[] = {
        {with({"--julia", "0.25,0,0"}),
         "PX,PY,PZ, a sample of the picture's cube, not "
         "\"0.25,0,0\"",
         false},
        {with({"--julia", "1,2"}), kForm, false},
        {with({"--julia", "1,2,3,4,5"}), kForm, false},
        {with({"--julia", "0,0,8,0"}), kForm, false},  // 8 is beyond the range
        {with({"--julia", "0,0,1e-3,0"}), kForm, false},
        {with({"--julia", "0, 0,0,0"}), kForm, false},
        {with({"--julia", "1,,3"}), kForm, false},
        {with({"--julia", "-1,2,3"}), kForm, false},
        {with({"--julia", "1,2,2049"}), kForm, false},
        {with({"--julia", ""}), kForm, false},
        {with({"--julia"}), "--julia needs a value", true},
        {with({"--julia", "1,2,3", "--samples", "auto"}), "--julia draws the Julia panel", true},
        {with({"--julia", "1,2,3", "--erase"}), "goes with neither --record", true},
        {{"--picture", "1", "--julia", "1,2,3", "--record", "r.gif"}, "--julia draws", true},
        {{"--picture", "1", "--julia", "1,2,3"}, "--output is missing", true},
        {{"--output", "o", "--julia", "1,2,3"}, "--picture is missing", true},
    };
    for (const Bad& c : bad) {
        const RenderArgs r = parse(c.args);
        EXPECT_NE(r.error.find(c.says), std::string::npos)
            << ::testing::PrintToString(c.args) << " gave \"" << r.error << "\"";
        EXPECT_EQ(r.show_usage, c.usage) << ::testing::PrintToString(c.args);
    }
}
