#include "explore/share.h"

#include <gtest/gtest.h>

#include "common/orbit_rule.h"
#include "explore/view.h"
#include "params/getparams.h"
#include "params/picture_file.h"

namespace {

// The address of picture 1, written out by hand from its row of presets.
TEST(ExploreShare, TheAddressHoldsTheKeysOfTheTable) {
    EXPECT_EQ(view_address(preset(1), 1),
              "picture=1&re_a=-1.25&re_a_dir=1&im_a=-1.25&im_a_dir=1&re_b=1.25&re_b_dir=-1&"
              "im_b=0.0&edge=2.5&iter_max=11&iter_min=9&filled=true&colour_step=1");
    // The pattern's quotes are percent-encoded; its stars and dashes are not.
    EXPECT_NE(view_address(preset(4), 4).find("&slices=%22********---------------%22"),
              std::string::npos);
}

// Every picture and moved view comes back from its address exactly, with
// its caption's number, from the part after "#" or the whole address.
TEST(ExploreShare, AViewComesBackFromItsAddress) {
    std::vector<PictureParams> views;
    for (int n = 1; n <= 7; ++n) {
        views.push_back(preset(n));
        views.push_back(
            move_view(zoom_view(preset(n), true, 238).view, ViewAxis::ImB, +1, true, 238).view);
    }
    PictureParams odd = preset(4);
    odd.SLICES = "*-& =%\"";
    views.push_back(odd);
    // The orbit rules beside -a and b, whose words are quoted.
    for (const OrbitRule rule : {OrbitRule::PlusA, OrbitRule::Both}) {
        PictureParams other = preset(1);
        other.orbit = rule;
        views.push_back(other);
    }
    int n = 0;
    for (const PictureParams& v : views) {
        ++n;
        const std::string address = view_address(v, n);
        for (const std::string& text :
             {address, "http://127.0.0.1:8000/?explore#" + address, "#" + address}) {
            const SharedView got = read_view(text);
            ASSERT_EQ(got.error, "") << text;
            EXPECT_EQ(got.view, v) << text;
            EXPECT_EQ(got.picture, n);
        }
    }
}

// The lines of a table will do too: a views file's table as S writes it,
// or its keys alone, with the caption's number or without.
TEST(ExploreShare, AViewComesBackFromTheLinesOfATable) {
    const PictureParams v = preset(7);
    SharedView got = read_view(picture_table_text(v, "view saved 2024-01-01 from Bild 7"));
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(got.view, v);
    EXPECT_EQ(got.picture, 0);
    got = read_view("picture = 7\n" + picture_keys_text(v));
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(got.view, v);
    EXPECT_EQ(got.picture, 7);
}

// What is no view is said with the line it is on, as a picture file's
// faults are: the caption's number, a key missing or wrong, two tables.
TEST(ExploreShare, SaysWhyATextIsNoView) {
    const std::string keys = picture_keys_text(preset(1));
    const struct {
        std::string text;
        std::string said;
    } cases[] = {
        {"picture = 0\n" + keys, "--view:1: picture must be a number from 1 to 999"},
        {"picture=x&" + view_address(preset(1), 1).substr(10),
         "--view:1: picture must be a number from 1 to 999"},
        {keys + "edge = 9.0\n", "--view:13: "},
        {"# mine\n" + keys.substr(keys.find('\n') + 1), "--view:"},
        {"[[picture]]\n" + keys + "[[picture]]\n" + keys, "--view: the text holds 2 pictures"},
        {"", "--view:1: picture 1: re_a, re_a_dir"},
    };
    for (const auto& c : cases) {
        const SharedView got = read_view(c.text);
        EXPECT_EQ(got.error.rfind(c.said, 0), 0u) << c.text << "\n" << got.error;
    }
}

}  // namespace
