// The one table of picture keys against what is written about it: every row
// well formed, and the tables of the documents row for row the table's.
#include "params/picture_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "params/picture_file.h"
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

// Markdown as roff: `code` in bold, the minus sign and "≤" as roff names them.
std::string roff_of(std::string_view markdown) {
    std::string out;
    bool code = false;
    for (std::size_t i = 0; i < markdown.size(); ++i) {
        const std::string_view rest = markdown.substr(i);
        if (rest[0] == '`') {
            out += code ? "\\fR" : "\\fB";
            code = !code;
        } else if (rest.starts_with("−")) {
            out += "\\-";
            i += std::string_view("−").size() - 1;
        } else if (rest.starts_with("≤")) {
            out += "\\(<=";
            i += std::string_view("≤").size() - 1;
        } else {
            out += rest[0];
        }
    }
    return out;
}

// The KEYS of packaging/cubic3d-pictures.5 as the rows of kPictureKeys give
// them.
std::string manual_keys() {
    std::string t;
    for (const PictureKey& k : kPictureKeys) {
        std::string sets = roff_of(k.sets);
        sets[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sets[0])));
        t.append(".TP\n.BR ").append(k.key).append(" \" (").append(picture_key_type(k.kind));
        t.append(")\"\n").append(sets).append(".\nAllowed: ").append(roff_of(k.allowed));
        t.append(".\n");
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
        const bool count = k.kind == PictureKeyKind::IterMax || k.kind == PictureKeyKind::IterMin;
        const bool rule = k.kind == PictureKeyKind::Orbit || k.kind == PictureKeyKind::OrbitFromB;
        const bool axes = k.kind == PictureKeyKind::Axes;
        EXPECT_EQ(k.real != nullptr, real);
        EXPECT_EQ(k.flag != nullptr, flag);
        EXPECT_EQ(k.text != nullptr, text);
        EXPECT_EQ(k.count != nullptr, count);
        EXPECT_EQ(k.rule != nullptr, rule);
        EXPECT_EQ(k.axes != nullptr, axes);
        EXPECT_EQ(k.whole != nullptr, !real && !flag && !text && !count && !rule && !axes);
        EXPECT_TRUE(!k.only_where_set || !k.required);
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

// The keys of the manual page cubic3d-pictures(5) are the table's, and its
// example is a good picture file.
TEST(PictureKeys, ManualPageKeysAreTheTable) {
    const std::string page = source_file("packaging/cubic3d-pictures.5");
    ASSERT_FALSE(page.empty());
    const std::string keys = manual_keys();
    EXPECT_NE(page.find(keys), std::string::npos) << "packaging/cubic3d-pictures.5 must hold:\n"
                                                  << keys;
    EXPECT_EQ(man_tags(page, "KEYS").size(), std::size(kPictureKeys));
    const std::size_t from = page.find("\n.nf\n"), to = page.find("\n.fi\n");
    ASSERT_LT(from, to);
    // The example as it reads: \- is a minus.
    std::string example;
    for (std::size_t at = from + 5; at <= to; ++at) {
        if (page.compare(at, 2, "\\-") == 0) {
            ++at;
        }
        example.push_back(page[at]);
    }
    const PictureFile f = parse_picture_file(example, "cubic3d-pictures.5");
    EXPECT_EQ(f.error, "");
    EXPECT_EQ(f.pictures.size(), 1u);
}
