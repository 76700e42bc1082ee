#include "params/picture_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/units.h"
#include "params/picture_keys.h"
#include "params/presets.h"

namespace {

// A real of a 16-bit picture as the reader takes it.
Units u16(double r) {
    return {units_of_real(r, 16).value()};
}

// One picture, one key a line: re_a on line 2 ... colour_step on line 13.
const char* const kKeyLines[] = {
    "[[picture]]",  "re_a = -1.25",  "re_a_dir = 1",    "im_a = -1.25", "im_a_dir = 1",
    "re_b = 1.25",  "re_b_dir = -1", "im_b = 0.0",      "edge = 2.5",   "iter_max = 11",
    "iter_min = 9", "filled = true", "colour_step = 1",
};

// That picture with the line of key replaced by LINE (an empty LINE leaves
// the key out, but keeps the numbers of the lines below).
std::string with_line(const std::string& key, const std::string& line) {
    std::string text;
    bool found = false;
    for (const std::string l : kKeyLines) {
        const bool hit = l.starts_with(key + " = ");
        found = found || hit;
        text += (hit ? line : l) + "\n";
    }
    EXPECT_TRUE(found) << key;
    return text;
}
std::string with(const std::string& key, const std::string& value) {
    return with_line(key, key + " = " + value);
}
// That picture with several keys set to other values.
std::string edit(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text;
    for (const std::string l : kKeyLines) {
        std::string line = l;
        for (const auto& [key, value] : values) {
            if (l.starts_with(key + " = ")) {
                line = key + " = " + value;
            }
        }
        text += line + "\n";
    }
    return text;
}
std::string without(const std::string& key) {
    return with_line(key, "");
}
std::string one_picture() {
    return with("re_a", "-1.25");
}

PictureFile parse(const std::string& text) {
    return parse_picture_file(text, "p.toml");
}

// A 16-bit picture, whose keys say nothing of the width.
PictureParams preset_of_16() {
    return kPresets[4];
}

TEST(PictureFile, ListOfTheBuiltInPicturesReadsBackAsThem) {
    const std::string text = picture_file_text(kPresets);
    const PictureFile f = parse(text);
    ASSERT_EQ(f.error, "");
    ASSERT_EQ(f.pictures.size(), kPresets.size());
    for (std::size_t i = 0; i < kPresets.size(); ++i) {
        EXPECT_EQ(f.pictures[i], kPresets[i]) << "picture " << i + 1;
    }
    // Every key line has its comment.
    std::size_t keys = 0;
    for (std::size_t at = 0; (at = text.find(" = ", at)) != std::string::npos; ++at) {
        ++keys;
        const std::size_t end = text.find('\n', at);
        EXPECT_NE(text.substr(at, end - at).find(" # "), std::string::npos)
            << text.substr(at, end - at);
    }
    // Every key but orbit_from_b, which orbit says, and those written only
    // where set, which the built-in pictures leave at their defaults.
    const auto quiet = std::count_if(std::begin(kPictureKeys), std::end(kPictureKeys),
                                     [](const PictureKey& k) { return k.only_where_set; });
    EXPECT_EQ(keys,
              (std::size(kPictureKeys) - 1 - static_cast<std::size_t>(quiet)) * kPresets.size());
    // A turned picture has them, and reads back as itself.
    PictureParams turned = kPresets[0];
    turned.axes = {Param::ImB, Param::ReA, Param::ImA};
    turned.im_b_dir = -1;
    const std::string turned_text = picture_file_text(std::vector<PictureParams>{turned});
    EXPECT_NE(turned_text.find("\naxes = \"im_b re_a im_a\" "), std::string::npos) << turned_text;
    EXPECT_NE(turned_text.find("\nim_b_dir = -1 "), std::string::npos) << turned_text;
    const PictureFile back = parse(turned_text);
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.pictures, std::vector<PictureParams>{turned});
    EXPECT_NE(picture_keys_text(turned).find("\naxes = \"im_b re_a im_a\"\nim_b_dir = -1\n"),
              std::string::npos);
}

// One picture's keys alone, under a [[picture]] header, read back as the
// picture; the optional keys are there only where they say something.
TEST(PictureFile, OnePicturesKeysReadBackAsIt) {
    for (std::size_t i = 0; i < kPresets.size(); ++i) {
        const std::string keys = picture_keys_text(kPresets[i]);
        const PictureFile f = parse("[[picture]]\n" + keys);
        ASSERT_EQ(f.error, "") << keys;
        ASSERT_EQ(f.pictures.size(), 1u);
        EXPECT_EQ(f.pictures[0], kPresets[i]) << "picture " << i + 1;
    }
    EXPECT_EQ(picture_keys_text(kPresets[0]),
              "re_a = -1.25\nre_a_dir = 1\nim_a = -1.25\nim_a_dir = 1\nre_b = 1.25\n"
              "re_b_dir = -1\nim_b = 0.0\nedge = 2.5\niter_max = 11\niter_min = 9\n"
              "filled = true\ncolour_step = 1\n");
    EXPECT_NE(picture_keys_text(kPresets[2]).find("\nim_b_twice_re_b = true\n"), std::string::npos);
    EXPECT_NE(picture_keys_text(kPresets[3]).find("\nslices = \"********---------------\"\n"),
              std::string::npos);
}

TEST(PictureFile, ReadsWhatTheKeysSay) {
    // Comments, keys in any order, numbers written as integers, a pattern
    // with characters outside ASCII (one slice each) and a trailing "/".
    const std::string text =
        "# two pictures\n"
        "[[picture]]\n"
        "colour_step = 3  # three counts a colour\n"
        "edge = 1\n"
        "re_a = -2\n"
        "re_a_dir = -1\n"
        "im_a = 0.5\n"
        "im_a_dir = 1\n"
        "re_b = 7.999\n"
        "re_b_dir = -1\n"
        "im_b = -8\n"
        "iter_min = 40\n"
        "iter_max = 40\n"
        "filled = false\n"
        "slices = \"*\\t\u00e9\u20ac_/\"\n"
        "im_b_twice_re_b = false\n"
        "orbit_from_b = true\n" +
        one_picture();
    const PictureFile f = parse(text);
    ASSERT_EQ(f.error, "");
    ASSERT_EQ(f.pictures.size(), 2u);
    const PictureParams& p = f.pictures[0];
    EXPECT_EQ(p.XBEG_R, u16(-2.0));
    EXPECT_EQ(p.XDIR, -1);
    EXPECT_EQ(p.YBEG_R, u16(0.5));
    EXPECT_EQ(p.YDIR, 1);
    EXPECT_EQ(p.ZBEG_R, u16(7.999));
    EXPECT_EQ(p.ZDIR, -1);
    EXPECT_EQ(p.TBEG_R, u16(-8.0));
    EXPECT_EQ(p.LEN_R, u16(1.0));
    EXPECT_EQ(p.ITERMAX, 40);
    EXPECT_EQ(p.ITERMIN, 40);
    EXPECT_FALSE(p.FILLED);
    EXPECT_EQ(p.COLSTEP, 3);
    EXPECT_EQ(p.SLICES, "*\t**_/");
    EXPECT_FALSE(p.im_b_twice_re_b);
    EXPECT_EQ(p.orbit, OrbitRule::FromB);
    // The second one leaves out the optional keys: no pattern, no rules.
    EXPECT_EQ(f.pictures[1], kPresets[0]);
}

// orbit takes each of its four words, orbit_from_b = true is "b", and the
// two may stand together where they agree; the list writes orbit alone,
// and only where it is not "minus_a", and reads back as it was.
TEST(PictureFile, OrbitTakesEachRuleAndOrbitFromBAgreeingWithIt) {
    struct Case {
        std::string keys;
        OrbitRule want;
    };
    const Case cases[] = {
        {"", OrbitRule::MinusA},
        {"orbit = \"minus_a\"\n", OrbitRule::MinusA},
        {"orbit = \"b\"\n", OrbitRule::FromB},
        {"orbit = \"plus_a\"\n", OrbitRule::PlusA},
        {"orbit = \"both\"\n", OrbitRule::Both},
        {"orbit_from_b = true\n", OrbitRule::FromB},
        {"orbit_from_b = false\n", OrbitRule::MinusA},
        {"orbit_from_b = true\norbit = \"b\"\n", OrbitRule::FromB},
        {"orbit = \"b\"\norbit_from_b = true\n", OrbitRule::FromB},
        {"orbit = \"both\"\norbit_from_b = false\n", OrbitRule::Both},
        {"orbit_from_b = false\norbit = \"plus_a\"\n", OrbitRule::PlusA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const PictureFile f = parse(one_picture() + c.keys);
        ASSERT_EQ(f.error, "");
        PictureParams want = kPresets[0];
        want.orbit = c.want;
        EXPECT_EQ(f.pictures.at(0), want);
        const std::string keys = picture_keys_text(want);
        EXPECT_EQ(keys.find("orbit_from_b"), std::string::npos) << keys;
        EXPECT_EQ(keys.find("\norbit = ") != std::string::npos, c.want != OrbitRule::MinusA)
            << keys;
        const PictureFile back = parse("[[picture]]\n" + keys);
        ASSERT_EQ(back.error, "") << keys;
        EXPECT_EQ(back.pictures.at(0), want);
    }
    const std::string list = picture_file_text(kPresets);
    EXPECT_NE(list.find("\norbit = \"b\" "), std::string::npos) << list;
    EXPECT_EQ(list.find("orbit_from_b"), std::string::npos) << list;
}

TEST(PictureFile, TakesAsManyAsTheLimitAndNoMore) {
    std::string text;
    for (int n = 0; n < kPicturesMax; ++n) {
        text += one_picture();
    }
    EXPECT_EQ(parse(text).pictures.size(), static_cast<std::size_t>(kPicturesMax));
    EXPECT_EQ(parse(text + one_picture()).error,
              "p.toml:" + std::to_string(13 * kPicturesMax + 1) +
                  ": picture 1000: a picture file holds at most 999 pictures");
}

// The examples of docs/pictures.md are picture files, each with its picture
// beside it.
TEST(PictureFile, ExamplesAreGoodPictureFiles) {
    const std::filesystem::path dir =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".toml") {
            continue;
        }
        ++files;
        const PictureFile f = read_picture_file(entry.path().string());
        EXPECT_EQ(f.error, "");
        EXPECT_EQ(f.pictures.size(), 1u) << entry.path();
        std::filesystem::path png = entry.path();
        EXPECT_TRUE(std::filesystem::exists(png.replace_extension(".png"))) << png;
    }
    EXPECT_EQ(files, 7);
}

// From disk: the file's name in every message; a file that cannot be opened
// or read, or is larger than any picture file needs to be, is refused unread.
TEST(PictureFile, ReadsAFileOrSaysWhyNot) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("c3pf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.toml").string(), big = (dir / "big.toml").string();
    std::ofstream(good) << one_picture();
    {
        // Comments only, just over the limit.
        std::ofstream out(big);
        const std::string line = "#" + std::string(1022, ' ');
        for (std::size_t n = 0; n <= kPictureFileBytesMax; n += 1024) {
            out << line << "\n";
        }
    }
    ASSERT_GT(std::filesystem::file_size(big), kPictureFileBytesMax);
    EXPECT_EQ(read_picture_file(good).pictures, std::vector<PictureParams>{kPresets[0]});
    EXPECT_EQ(read_picture_file(big).error, big + ": the picture file is larger than 4 MiB");
    EXPECT_EQ(read_picture_file(dir.string()).error,
              dir.string() + ": cannot read the picture file: Is a directory");
    const std::string none = (dir / "none.toml").string();
    EXPECT_EQ(read_picture_file(none).error,
              none + ": cannot open the picture file: No such file or directory");
    std::ofstream(good, std::ios::app) << "re_a = 2\n";
    EXPECT_EQ(read_picture_file(good).error.rfind(good + ":14: ", 0), 0u);
    std::filesystem::remove_all(dir);
}

// A bad file and the one message it gets.
struct BadFile {
    const char* what;
    std::string text;
    std::string message;
};

TEST(PictureFile, RefusesEveryBadFileWithItsLine) {
    const std::string wide32 =
        "a number or a decimal string from -8 to below 8 (times 2^28 and rounded)";
    const std::string wide64 =
        "a number or a decimal string from -8 to below 8 (times 2^60 and rounded)";
    const std::string fixed =
        "a number from -8 to below 8 (times 4096 and rounded: -32768 to 32767)";
    const std::string edge = "a number above 0 and below 8 (times 4096 and rounded: 1 to 32767)";
    const std::string range = ", but every sample must lie from -8 to below 8; keep ";
    const std::string rules = "\"minus_a\", \"b\", \"plus_a\" or \"both\"";
    const BadFile cases[] = {
        {"empty", "", "p.toml:1: no [[picture]] table: a picture file holds 1 to 999 of them"},
        {"comments only", "# nothing\n\n",
         "p.toml:1: no [[picture]] table: a picture file holds 1 to 999 of them"},
        {"empty array", "picture = []\n",
         "p.toml:1: no [[picture]] table: a picture file holds 1 to 999 of them"},
        {"one table, not an array", "\n[picture]\nre_a = 1\n",
         "p.toml:2: picture must be [[picture]] tables, not a table"},
        {"a number", "picture = 5\n",
         "p.toml:1: picture must be [[picture]] tables, not an integer"},
        {"key before the tables", "title = \"mine\"\n" + one_picture(),
         "p.toml:1: unknown key \"title\" outside the [[picture]] tables: a picture file holds "
         "[[picture]] tables only"},
        {"other table after", one_picture() + "[view]\nx = 1\n",
         "p.toml:14: unknown key \"view\" outside the [[picture]] tables: a picture file holds "
         "[[picture]] tables only"},
        {"not TOML", one_picture() + "iter_max 12\n",
         "p.toml:14: bad TOML (key-value pair): expected '=', saw '1'"},
        {"key twice", one_picture() + "edge = 2\n",
         "p.toml:14: bad TOML (key-value pair): cannot redefine existing floating-point 'edge'"},
        {"typo, and so a key missing", with_line("iter_min", "iter_mn = 9"),
         "p.toml:1: picture 1: iter_min is missing: it must be an integer from 0 to iter_max "
         "(11)\np.toml:11: picture 1: unknown key \"iter_mn\""},
        {"sub-table", one_picture() + "[picture.extra]\n",
         "p.toml:14: picture 1: unknown key \"extra\""},
        {"a typo and the key it misses", with_line("re_a_dir", "re_a_dor = 1"),
         "p.toml:1: picture 1: re_a_dir is missing: it must be 1 or -1\np.toml:3: picture 1: "
         "unknown key \"re_a_dor\""},
        {"missing key", without("edge"),
         "p.toml:1: picture 1: edge is missing: it must be " + edge},
        {"missing in the second", one_picture() + without("filled"),
         "p.toml:14: picture 2: filled is missing: it must be true or false"},
        {"missing iter_min", without("iter_min"),
         "p.toml:1: picture 1: iter_min is missing: it must be an integer from 0 to iter_max (11)"},
        {"string for a number", with("re_a", "\"-1.25\""),
         "p.toml:2: picture 1: re_a must be " + fixed + ", not a string"},
        {"8 is too big", with("re_b", "8"),
         "p.toml:6: picture 1: re_b = 8.0 is out of range: it must be " + fixed},
        {"rounds to 32768", with("im_b", "7.99988"),
         "p.toml:8: picture 1: im_b = 7.99988 is out of range: it must be " + fixed},
        {"rounds to -32769", with("im_a", "-8.0001221"),
         "p.toml:4: picture 1: im_a = -8.0001221 is out of range: it must be " + fixed},
        {"not a number", with("re_a", "nan"),
         "p.toml:2: picture 1: re_a = nan is out of range: it must be " + fixed},
        {"infinite", with("im_b", "-inf"),
         "p.toml:8: picture 1: im_b = -inf is out of range: it must be " + fixed},
        {"edge 0", with("edge", "0"),
         "p.toml:9: picture 1: edge = 0.0 is out of range: it must be " + edge},
        {"edge rounds to 0", with("edge", "0.0001"),
         "p.toml:9: picture 1: edge = 0.0001 is out of range: it must be " + edge},
        {"edge negative", with("edge", "-1.5"),
         "p.toml:9: picture 1: edge = -1.5 is out of range: it must be " + edge},
        {"direction 0", with("re_a_dir", "0"),
         "p.toml:3: picture 1: re_a_dir = 0 is out of range: it must be 1 or -1"},
        {"direction 2", with("re_b_dir", "2"),
         "p.toml:7: picture 1: re_b_dir = 2 is out of range: it must be 1 or -1"},
        {"direction a float", with("im_a_dir", "1.0"),
         "p.toml:5: picture 1: im_a_dir must be 1 or -1, not a floating-point number"},
        {"iter_max 0", with("iter_max", "0"),
         "p.toml:10: picture 1: iter_max = 0 is out of range: it must be an integer from 1 to "
         "32767"},
        {"iter_max too big", with("iter_max", "32768"),
         "p.toml:10: picture 1: iter_max = 32768 is out of range: it must be an integer from 1 to "
         "32767"},
        {"iter_max a float", with("iter_max", "11.0"),
         "p.toml:10: picture 1: iter_max must be an integer from 1 to 32767, not a floating-point "
         "number"},
        {"iter_min above iter_max", with("iter_min", "12"),
         "p.toml:11: picture 1: iter_min = 12 is out of range: it must be an integer from 0 to "
         "iter_max (11)"},
        {"iter_min negative", with("iter_min", "-1"),
         "p.toml:11: picture 1: iter_min = -1 is out of range: it must be an integer from 0 to "
         "iter_max (11)"},
        {"colour_step 0", with("colour_step", "0"),
         "p.toml:13: picture 1: colour_step = 0 is out of range: it must be an integer from 1 to "
         "32767"},
        {"filled as 1", with("filled", "1"),
         "p.toml:12: picture 1: filled must be true or false, not an integer"},
        {"rule as a string", one_picture() + "orbit_from_b = \"yes\"\n",
         "p.toml:14: picture 1: orbit_from_b must be true or false, not a string"},
        {"orbit an unknown word", one_picture() + "orbit = \"minus_b\"\n",
         "p.toml:14: picture 1: orbit = \"minus_b\" is not an orbit rule: it must be " + rules},
        {"orbit in capitals", one_picture() + "orbit = \"B\"\n",
         "p.toml:14: picture 1: orbit = \"B\" is not an orbit rule: it must be " + rules},
        {"orbit a boolean", one_picture() + "orbit = true\n",
         "p.toml:14: picture 1: orbit must be " + rules + ", not a boolean"},
        {"orbit_from_b true against orbit",
         one_picture() + "orbit = \"plus_a\"\norbit_from_b = true\n",
         "p.toml:15: picture 1: orbit_from_b = true disagrees with orbit = \"plus_a\": give one of "
         "them, or the two alike"},
        {"a disagreement is told beside another fault",
         with("edge", "0") + "orbit = \"both\"\norbit_from_b = true\n",
         "p.toml:9: picture 1: edge = 0.0 is out of range: it must be " + edge +
             "\np.toml:15: picture 1: orbit_from_b = true disagrees with orbit = \"both\": give "
             "one of them, or the two alike"},
        {"orbit \"b\" against orbit_from_b false",
         one_picture() + "orbit_from_b = false\norbit = \"b\"\n",
         "p.toml:15: picture 1: orbit_from_b = false disagrees with orbit = \"b\": give one of "
         "them, or the two alike"},
        {"a date", with("re_a", "1979-05-27"),
         "p.toml:2: picture 1: re_a must be " + fixed + ", not a date"},
        {"pattern too long", one_picture() + "slices = \"" + std::string(256, '*') + "\"\n",
         "p.toml:14: picture 1: slices is 256 characters long: it must be a string of at most 255 "
         "characters"},
        {"pattern an array", one_picture() + "slices = [\"*\"]\n",
         "p.toml:14: picture 1: slices must be a string of at most 255 characters, not an array"},
        // 7 + 1 is 8, which the last sample reaches only where the steps
        // round up: 100 steps of round(4096 / 101) = 41 are 4100.
        {"Re a out at 101 samples", edit({{"re_a", "7"}, {"edge", "1"}}),
         "p.toml:2: picture 1: Re a leaves the 16-bit range: with 101 samples a side it reaches "
         "8.0009765625 (32772 / 4096)" +
             range + "re_a + re_a_dir * edge inside that range"},
        {"Im a out downward", edit({{"im_a", "-7.5"}, {"im_a_dir", "-1"}, {"edge", "1"}}),
         "p.toml:4: picture 1: Im a leaves the 16-bit range: with 3 samples a side it reaches "
         "-8.16650390625 (-33450 / 4096)" +
             range + "im_a + im_a_dir * edge inside that range"},
        {"Re b out", edit({{"re_b", "-7"}, {"edge", "1.5"}}),
         "p.toml:6: picture 1: Re b leaves the 16-bit range: with 4 samples a side it reaches "
         "-8.125 (-33280 / 4096)" +
             range + "re_b + re_b_dir * edge inside that range"},
        {"Im b twice Re b at the start",
         edit({{"re_b", "3.5"}, {"re_b_dir", "1"}, {"edge", "1"}}) + "im_b_twice_re_b = true\n",
         "p.toml:14: picture 1: Im b (twice Re b) leaves the 16-bit range: with 2 samples a side "
         "it reaches 8.0 (32768 / 4096)" +
             range + "twice re_b and twice re_b + re_b_dir * edge inside that range"},
        {"Im b twice Re b further down",
         edit({{"re_b", "-3"}, {"edge", "2"}}) + "im_b_twice_re_b = true\n",
         "p.toml:14: picture 1: Im b (twice Re b) leaves the 16-bit range: with 3 samples a side "
         "it reaches -8.6669921875 (-35500 / 4096)" +
             range + "twice re_b and twice re_b + re_b_dir * edge inside that range"},
        // The axes.
        {"axes with a name twice", one_picture() + "axes = \"re_a im_b re_a\"\n",
         "p.toml:14: picture 1: axes = \"re_a im_b re_a\" is refused (re_a is there twice): it "
         "must be three of re_a, im_a, re_b and im_b, none twice, separated by blanks"},
        {"axes with two names", one_picture() + "axes = \"im_b  re_a\"\n",
         "p.toml:14: picture 1: axes = \"im_b  re_a\" is refused (it names 2 of the three): it "
         "must be three of re_a, im_a, re_b and im_b, none twice, separated by blanks"},
        {"axes with all four", one_picture() + "axes = \"re_a im_a re_b im_b\"\n",
         "p.toml:14: picture 1: axes = \"re_a im_a re_b im_b\" is refused (it names more than "
         "three): it must be three of re_a, im_a, re_b and im_b, none twice, separated by "
         "blanks"},
        {"axes with another name", one_picture() + "axes = \"x y re_b\"\n",
         "p.toml:14: picture 1: axes = \"x y re_b\" is refused (\"x\" is not a parameter): it "
         "must be three of re_a, im_a, re_b and im_b, none twice, separated by blanks"},
        {"axes a list", one_picture() + "axes = [\"re_a\", \"im_a\", \"re_b\"]\n",
         "p.toml:14: picture 1: axes must be three of re_a, im_a, re_b and im_b, none twice, "
         "separated by blanks, not an array"},
        {"Im b twice Re b with Im b on an axis",
         one_picture() + "im_b_twice_re_b = true\naxes = \"re_a im_b re_b\"\n",
         "p.toml:14: picture 1: im_b_twice_re_b = true needs Im b fixed, but axes puts it on an "
         "axis: leave im_b out of axes, or the rule out"},
        {"Im b out along its axis",
         edit({{"im_b", "7"}, {"edge", "1.5"}}) + "axes = \"re_a im_a im_b\"\n",
         "p.toml:8: picture 1: Im b leaves the 16-bit range: with 3 samples a side it reaches "
         "8.0 (32768 / 4096)" +
             range + "im_b + im_b_dir * edge inside that range"},
        {"im_b_dir of 2", one_picture() + "im_b_dir = 2\n",
         "p.toml:14: picture 1: im_b_dir = 2 is out of range: it must be 1 or -1"},
        // At 32 and 64 bits.
        {"a width of 24", one_picture() + "precision = 24\n",
         "p.toml:14: picture 1: precision = 24 is out of range: it must be 16, 32 or 64"},
        {"a width as a string", one_picture() + "precision = \"32\"\n",
         "p.toml:14: picture 1: precision must be 16, 32 or 64, not a string"},
        {"iter_max beyond 32 bits", with("iter_max", "1000001") + "precision = 32\n",
         "p.toml:10: picture 1: iter_max = 1000001 is out of range: it must be an integer from 1 "
         "to 1000000"},
        {"a decimal with an exponent", with("re_a", "\"1e-3\"") + "precision = 64\n",
         "p.toml:2: picture 1: re_a = \"1e-3\" is not a decimal: it must be " + wide64 +
             ", digits with an optional sign and point (no exponent, blanks or underscores)"},
        {"a decimal with a blank", with("im_b", "\" 0.5\"") + "precision = 32\n",
         "p.toml:8: picture 1: im_b = \" 0.5\" is not a decimal: it must be " + wide32 +
             ", digits with an optional sign and point (no exponent, blanks or underscores)"},
        {"a decimal of 8", with("re_b", "\"8\"") + "precision = 32\n",
         "p.toml:6: picture 1: re_b = \"8\" is out of range: it must be " + wide32},
        {"an edge that rounds to 0", with("edge", "\"0.000000001\"") + "precision = 32\n",
         "p.toml:9: picture 1: edge = \"0.000000001\" is out of range: it must be a number or a "
         "decimal string above 0 and below 8 (times 2^28 and rounded)"},
        {"Re a out at 32 bits",
         edit({{"re_a", "\"7.9999\""}, {"edge", "0.5"}}) + "precision = 32\n",
         "p.toml:2: picture 1: Re a leaves the 32-bit range: with 2 samples a side it reaches "
         "8.249899998307228 (2214565668 / 2^28)" +
             range + "re_a + re_a_dir * edge inside that range"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureFile f = parse(c.text);
        EXPECT_EQ(f.error, c.message);
        EXPECT_TRUE(f.pictures.empty());
    }
}

// At 32 and 64 bits a value may be a decimal string, its exact value
// rounded to the unit: at 64 bits "0.7" and 0.7 (the double nearest 0.7)
// are other units. A cube that 16 bits refuse fits 32 (its steps round
// less), and the limits go up to 1 000 000. Written out, every value
// reads back to its unit: a float where one does, else a string.
TEST(PictureFile, ReadsPicturesAtEveryWidth) {
    const std::string text =
        edit({{"re_a", "\"0.7\""},
              {"re_b", "0.7"},
              {"im_a", "\"-0.1806640625000000123\""},
              {"im_b", "\"+0.5\""}}) +
        "precision = 64\n" +
        edit({{"re_a", "7"}, {"edge", "1"}, {"iter_max", "1000000"}, {"iter_min", "999999"}}) +
        "precision = 32\n";
    const PictureFile f = parse(text);
    ASSERT_EQ(f.error, "");
    ASSERT_EQ(f.pictures.size(), 2u);
    const PictureParams& deep = f.pictures[0];
    EXPECT_EQ(deep.precision, 64);
    EXPECT_EQ(deep.XBEG_R.units, 807045053224792883);  // [0.7 x 2^60]
    EXPECT_EQ(deep.ZBEG_R.units, 807045053224792832);  // the double's own value
    // -0.1806640625 is -740 / 4096 exactly; the rest is 0.0000000000000000123
    // x 2^60 = 14.18 units.
    EXPECT_EQ(deep.YBEG_R.units, -740LL * (1LL << 48) - 14);
    EXPECT_EQ(deep.TBEG_R.units, 1LL << 59);
    EXPECT_EQ(deep.LEN_R.units, 5LL << 59);  // 2.5
    const PictureParams& far = f.pictures[1];
    EXPECT_EQ(far.precision, 32);
    EXPECT_EQ(far.XBEG_R.units, 7LL << 28);
    EXPECT_EQ(far.ITERMAX, 1000000);
    EXPECT_EQ(far.ITERMIN, 999999);
    EXPECT_TRUE(parse(edit({{"re_a", "7"}, {"edge", "1"}})).error.find("16-bit range") !=
                std::string::npos);

    const std::string keys = picture_keys_text(deep);
    EXPECT_NE(keys.find("re_a = \"0.7\"\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("re_b = 0.7\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("im_b = 0.5\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("precision = 64\n"), std::string::npos) << keys;
    EXPECT_EQ(picture_keys_text(preset_of_16()).find("precision"), std::string::npos);
    const PictureFile back = parse(picture_file_text(f.pictures));
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.pictures, f.pictures);
}

}  // namespace

namespace {

// Every error of a file in one run, in the order of its lines; a fault of
// the syntax ends the reading, so it is the only one said of what toml++
// could not read.
TEST(PictureFile, SaysEveryErrorOfAFileInOneRun) {
    const std::string six =
        "title = 1\n" +                                                    // line 1
        edit({{"re_a_dir", "0"}, {"iter_max", "0"}, {"iter_min", "5"}}) +  // lines 2-14
        with_line("edge", "egde = 1") +                                    // lines 15-27
        "[other]\n";                                                       // line 28
    EXPECT_EQ(parse(six).error,
              "p.toml:1: unknown key \"title\" outside the [[picture]] tables: a picture file "
              "holds [[picture]] tables only\n"
              "p.toml:4: picture 1: re_a_dir = 0 is out of range: it must be 1 or -1\n"
              "p.toml:11: picture 1: iter_max = 0 is out of range: it must be an integer from 1 to "
              "32767\n"
              "p.toml:15: picture 2: edge is missing: it must be a number above 0 and below 8 "
              "(times 4096 and rounded: 1 to 32767)\n"
              "p.toml:23: picture 2: unknown key \"egde\"\n"
              "p.toml:28: unknown key \"other\" outside the [[picture]] tables: a picture file "
              "holds [[picture]] tables only");
    // Several keys missing: one line names them all.
    std::string two_missing = without("edge");
    two_missing.replace(two_missing.find("filled = true"), 13, "");
    EXPECT_EQ(parse(two_missing).error, "p.toml:1: picture 1: edge and filled are missing");
    // A wrong iter_max leaves iter_min unjudged, but not its type.
    EXPECT_EQ(parse(edit({{"iter_max", "-3"}, {"iter_min", "true"}})).error,
              "p.toml:10: picture 1: iter_max = -3 is out of range: it must be an integer from 1 "
              "to 32767\n"
              "p.toml:11: picture 1: iter_min must be an integer from 0 to iter_max, not a "
              "boolean");

    // 25 unknown keys: the first 20, then how many more.
    std::string many = one_picture();
    std::string want;
    for (int k = 0; k < 25; ++k) {
        many.append("x").append(std::to_string(k)).append(" = 1\n");
        if (k < 20) {
            want += "p.toml:" + std::to_string(14 + k) + ": picture 1: unknown key \"x" +
                    std::to_string(k) + "\"\n";
        }
    }
    EXPECT_EQ(parse(many).error, want + "p.toml: and 5 more");

    // Faults before a fault of the syntax cannot be told from it.
    EXPECT_EQ(parse(with("re_a_dir", "0") + "iter_max 12\n").error,
              "p.toml:14: bad TOML (key-value pair): expected '=', saw '1'");
}

// What toml++ would recurse into as deep as the stack goes is refused
// before it reads the file: keys of many dotted parts, in a key, a table
// header, a header of an array of tables, inside a [[picture]], and
// arrays and inline tables nested deep. Each of them alone is 30 500 deep.
TEST(PictureFile, RefusesWhatNestsTooDeepUnread) {
    std::string dotted, brackets, braces;
    for (int k = 0; k < 30500; ++k) {
        dotted += k == 0 ? "k" : ".k";
        brackets += "[";
        braces += "{a=";
    }
    const std::string keys =
        "p.toml:3: a key of more than 8 parts (a.b.c...): a picture file needs 2";
    const std::string nesting =
        "p.toml:3: arrays or inline tables nested more than 8 deep: a picture file needs 2";
    const BadFile cases[] = {
        {"a dotted key", "#\n\n" + dotted + " = 1\n", keys},
        {"a table header", "#\n\n[" + dotted + "]\n", keys},
        {"an array of tables", "#\n\n[[" + dotted + "]]\n", keys},
        {"inside a picture", "[[picture]]\n\n" + dotted + " = 1\n", keys},
        {"quoted parts", "#\n\n" + std::string("\"a\".'b'. c .d.e.f.g.h.i = 1\n"), keys},
        {"in an inline table", "#\n\nx = { y = 1, " + dotted + " = 2 }\n", keys},
        {"arrays", "#\n\nx = " + brackets + "\n", nesting},
        {"inline tables", "#\n\nx = " + braces + "\n", nesting},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureFile f = parse(c.text);
        EXPECT_EQ(f.error, c.message);
        EXPECT_TRUE(f.pictures.empty());
    }
}

// Within the limits nothing is refused for its depth: dots in strings,
// comments, numbers and quoted keys count for nothing, and a picture file
// in any form TOML allows reads.
TEST(PictureFile, ReadsWhatOnlyLooksDeep) {
    const std::string deep = "a.b.c.d.e.f.g.h.i.j = 1";
    const std::string eight = "a.b.c.d.e.f.g.h";
    const std::string text = "# " + deep + "\n" + one_picture() + "slices = \"\"\"*-\n" + deep +
                             "\n\\\"\"\" \"\"\"\norbit_from_b = false # " + deep + "\n";
    const PictureFile f = parse(text);
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.pictures[0].SLICES, "*-\n" + deep + "\n\"\"\" ");
    // Pictures as an array of inline tables, and a literal multi-line string.
    const PictureFile inline_tables = parse(
        "picture = [\n"
        "  { re_a = -1.25, re_a_dir = 1, im_a = -1.25, im_a_dir = 1, re_b = 1.25, re_b_dir = -1,"
        " im_b = 0.0, edge = 2.5, iter_max = 11, iter_min = 9, filled = true, colour_step = 1,"
        " slices = '''\n[" +
        deep +
        "]\n''' },\n"
        "]\n");
    ASSERT_EQ(inline_tables.error, "");
    EXPECT_EQ(inline_tables.pictures[0].SLICES, "[" + deep + "]\n");
    // Eight parts are read, and are what they are: an unknown key.
    EXPECT_EQ(parse(one_picture() + eight + " = 1\n").error,
              "p.toml:14: picture 1: unknown key \"a\"");
    EXPECT_EQ(parse(one_picture() + "\"" + deep + "\" = 1\n").error,
              "p.toml:14: picture 1: unknown key \"" + deep + "\"");
}

// A key or a file name is printed with its control characters escaped, so
// that it cannot break the line or move the cursor, and an echoed key is
// cut after 80 characters.
TEST(PictureFile, PrintsNamesAndKeysSafely) {
    const std::string long_key(3 << 20, 'k');
    const BadFile cases[] = {
        {"escape sequence", one_picture() + "\"a\\u001b[2Jb\" = 1\n",
         "p.toml:14: picture 1: unknown key \"a\\x1B[2Jb\""},
        {"newline", one_picture() + "\"a\\nb\" = 1\n",
         "p.toml:14: picture 1: unknown key \"a\\x0Ab\""},
        {"C1 control", "\"\\u009b31m\" = 1\n" + one_picture(),
         "p.toml:1: unknown key \"\\x9B31m\" outside the [[picture]] tables: a picture file holds "
         "[[picture]] tables only"},
        {"3 MB key", one_picture() + long_key + " = 1\n",
         "p.toml:14: picture 1: unknown key \"" + std::string(80, 'k') + "…\""},
        {"80 characters are not cut", one_picture() + "\"" + std::string(79, 'k') + "é\" = 1\n",
         "p.toml:14: picture 1: unknown key \"" + std::string(79, 'k') + "é\""},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse(c.text).error, c.message);
    }
    EXPECT_EQ(parse_picture_file("[[picture]]\n", "a\nb\x1b.toml").error.substr(0, 16),
              "a\\x0Ab\\x1B.toml:");
}

}  // namespace
