// The one table of picture keys against what is written about it: every row
// well formed, and the tables of the documents row for row the table's.
#include "params/picture_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "support/source_file.h"

namespace {

// The table of docs/pictures.md as the rows of kPictureKeys give it.
std::string markdown_table() {
    std::string t = "| Key | Type | What it sets | Allowed |\n|---|---|---|---|\n";
    for (const PictureKey& k : kPictureKeys) {
        t.append("| `").append(k.key).append("` | ").append(picture_key_type(k.kind));
        t.append(" | ").append(k.sets).append(" | ").append(k.allowed).append(" |\n");
    }
    return t;
}

}  // namespace

// Each key has exactly the one field its kind writes to, a comment for
// --list-pictures in ASCII, and the texts of the documents.
TEST(PictureKeys, EveryRowIsWhole) {
    for (const PictureKey& k : kPictureKeys) {
        SCOPED_TRACE(std::string(k.key));
        const bool real = k.kind == PictureKeyKind::Fixed || k.kind == PictureKeyKind::Edge;
        const bool flag = k.kind == PictureKeyKind::Flag;
        const bool text = k.kind == PictureKeyKind::Pattern;
        EXPECT_EQ(k.real != nullptr, real);
        EXPECT_EQ(k.flag != nullptr, flag);
        EXPECT_EQ(k.text != nullptr, text);
        EXPECT_EQ(k.whole != nullptr, !real && !flag && !text);
        EXPECT_FALSE(k.comment.empty());
        for (const char c : k.comment) {
            EXPECT_TRUE(c >= ' ' && c <= '~') << k.comment;
        }
        EXPECT_FALSE(k.sets.empty());
        EXPECT_FALSE(k.allowed.empty());
        EXPECT_EQ(k.sets.find('|'), std::string_view::npos);
        EXPECT_EQ(!k.required, k.sets.find("(optional") != std::string_view::npos) << k.sets;
        for (const PictureKey& other : kPictureKeys) {
            EXPECT_TRUE(&other == &k || other.key != k.key);
        }
    }
}

// The table of docs/pictures.md is the table of the code; on a difference
// the message shows the rows the document must hold.
TEST(PictureKeys, DocsTableIsTheTable) {
    const std::string doc = source_file("docs/pictures.md");
    ASSERT_FALSE(doc.empty());
    EXPECT_EQ(block_from(doc, "| Key | Type | What it sets | Allowed |"), markdown_table());
}
