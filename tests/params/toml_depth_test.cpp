// The walk before the TOML parser: what nests deeper than the limit, at
// which line, and what only looks deep.
#include "params/toml_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One text and the line its fault must be reported on; the label names the case when a check
// fails.
struct DepthCase {
    const char* what;
    std::string text;
    std::uint32_t line;  // 0: not refused
};

TEST(TomlDepth, RefusesMoreThanTheLimitAndNothingElse) {
    const std::string keys = "a.b.c";  // 3 parts, the limit of these cases
    const DepthCase cases[] = {
        {"three parts", keys + " = 1\n", 0},
        {"four parts", "\n" + keys + ".d = 1\n", 2},
        {"blanks around the dots", "a . b\t.c . d = 1\n", 1},
        {"quoted parts", "\"a.x\".'b.y'.\"c\\\".\".d = 1\n", 1},
        {"one quoted part with dots", "\"a.b.c.d.e\" = 1\n", 0},
        {"header", "[a.b.c]\n[a.b.c.d]\n", 2},
        {"array of tables", "[[a.b.c.d]]\n", 1},
        {"in an inline table", "x = { y = 1, a.b.c.d = 2 }\n", 1},
        {"after CRLF", "x = 1\r\n" + keys + ".d = 1\r\n", 2},
        {"in a comment", "# a.b.c.d.e = 1\n", 0},
        {"in a string", "x = \"a.b.c.d.e = 1\"\n", 0},
        {"in a string with a quote", "x = \"\\\" a.b.c.d.e = 1\"\n", 0},
        {"in a multi-line string", "x = \"\"\"\na.b.c.d.e = 1\n[a.b.c.d]\n\"\"\"\ny = 1\n", 0},
        {"after a multi-line string", "x = '''\n'''\na.b.c.d = 1\n", 3},
        {"floats and dates", "x = [1.5, 2.5e3, 1979-05-27T07:32:00Z]\n", 0},
        {"three arrays", "x = [[[1]]]\n", 0},
        {"four arrays", "x = [[[[1]]]]\n", 1},
        {"arrays over lines", "x = [\n[\n[\n[\n1]]]]\n", 4},
        {"inline tables", "x = {a={b={c={}}}}\n", 1},
        {"brackets in strings", "x = \"[[[[{{{{\"\n", 0},
        {"a key after closed arrays", "x = [[[1]]]\ny = [[[2]]]\n", 0},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<DepthFault> f = toml_depth_fault(c.text, 3);
        EXPECT_EQ(f ? f->line : 0u, c.line);
    }
    // The message gives the limit passed in, 3, and shows the key cut after that many parts.
    EXPECT_EQ(toml_depth_fault("a.b.c.d = 1\n", 3)->what,
              "a key of more than 3 parts (a.b.c...): a picture file needs 2");
    EXPECT_EQ(toml_depth_fault("x = [[[[1]]]]\n", 3)->what,
              "arrays or inline tables nested more than 3 deep: a picture file needs 2");
}

}  // namespace
