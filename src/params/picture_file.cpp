// Reading picture files: TOML through toml++, then every key of every
// picture checked for its type and range, and every picture for the 16-bit
// range at every cube size. A typo must never pass silently, so an unknown
// key is an error as much as a missing one.
#include "params/picture_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/consts.h"
#include "common/echo.h"
#include "common/fixed.h"
#include "common/pstr.h"
#include "common/round.h"
#include "common/units.h"
#include "common/width.h"
#include "params/getparams.h"
#include "params/picture_keys.h"
#include "params/toml_depth.h"

namespace {

// "2^F" of a width, or 4096 at 16 bits, as the messages write the unit.
std::string unit_name(int bits) {
    return bits == 16 ? "4096" : "2^" + std::to_string(width_fraction(bits));
}

// The values a key of this kind takes at a width of bits, as the messages
// say it.
std::string allowed(PictureKeyKind kind, std::int64_t iter_max, int bits) {
    const std::string number = bits == 16 ? "a number" : "a number or a decimal string";
    const std::string times = " (times " + unit_name(bits) + " and rounded";
    switch (kind) {
        case PictureKeyKind::Fixed:
            return number + " from -8 to below 8" + times +
                   (bits == 16 ? ": -32768 to 32767)" : ")");
        case PictureKeyKind::Edge:
            return number + " above 0 and below 8" + times + (bits == 16 ? ": 1 to 32767)" : ")");
        case PictureKeyKind::Direction:
            return "1 or -1";
        case PictureKeyKind::IterMax:
            return "an integer from 1 to " + std::to_string(width_iter_max(bits));
        case PictureKeyKind::IterMin:
            // iter_max is unknown where it is missing or bad.
            return iter_max > 0 ? "an integer from 0 to iter_max (" + std::to_string(iter_max) + ")"
                                : "an integer from 0 to iter_max";
        case PictureKeyKind::ColourStep:
            return "an integer from 1 to 32767";
        case PictureKeyKind::Flag:
        case PictureKeyKind::OrbitFromB:
            return "true or false";
        case PictureKeyKind::Orbit:
            return "\"minus_a\", \"b\", \"plus_a\" or \"both\"";
        case PictureKeyKind::Precision:
            return "16, 32 or 64";
        case PictureKeyKind::Axes:
            return "three of re_a, im_a, re_b and im_b, none twice, separated by blanks";
        case PictureKeyKind::Pattern:
            break;
    }
    return "a string of at most 255 characters";
}

std::string type_name(toml::node_type t) {
    switch (t) {
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a floating-point number";
        case toml::node_type::boolean:
            return "a boolean";
        case toml::node_type::date:
            return "a date";
        case toml::node_type::time:
            return "a time";
        case toml::node_type::date_time:
            return "a date-time";
        case toml::node_type::none:
            break;
    }
    return "nothing";
}

// A refusal on its way out of the reader: the line and what is wrong.
struct Refusal {
    std::uint32_t line;
    std::string what;
};

// The refusals of a file, as they are found.
using Refusals = std::vector<Refusal>;

constexpr std::size_t kRefusalsShown = 20;  // errors of a file said at most
constexpr int kKeyPartsMax = 8;             // parts of a key or nesting read at most

[[noreturn]] void refuse(std::uint32_t line, std::string what) {
    throw Refusal{line, std::move(what)};
}

std::string picture_label(int number) {
    return "picture " + std::to_string(number) + ": ";
}

// The characters of a UTF-8 string as the pattern holds them: ASCII as it
// is, every other character as one "*" (all of them draw their slice).
std::string pattern_of(std::string_view utf8) {
    std::string p;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            p += c;
        } else if (byte >= 0xC0) {
            p += '*';  // the first byte of a character; the bytes that follow add nothing
        }
    }
    return p;
}

// Key K of picture number, node V on line LINE, into P, whose precision
// is known already (a key of its own, read first).
void take_key(const PictureKey& k, const toml::node& v, std::uint32_t line, int number,
              PictureParams& p) {
    const std::string where = picture_label(number);
    const int bits = p.precision;
    const auto wrong_type = [&] {
        refuse(line, where + std::string(k.key) + " must be " + allowed(k.kind, p.ITERMAX, bits) +
                         ", not " + type_name(v.type()));
    };
    const auto out_of_range = [&](const std::string& value) {
        refuse(line, where + std::string(k.key) + " = " + value + " is out of range: it must be " +
                         allowed(k.kind, p.ITERMAX, bits));
    };
    switch (k.kind) {
        case PictureKeyKind::Fixed:
        case PictureKeyKind::Edge: {
            // A float is [r x 2^F] of its own double value; a string, at 32
            // and 64 bits, its exact decimal value rounded to the unit.
            std::optional<std::int64_t> units;
            std::string text;
            if (v.is_string() && bits != 16) {
                const std::string& d = v.as_string()->get();
                text = "\"" + echo_value(d) + "\"";
                const DecimalUnits u = units_of_decimal(d, bits);
                if (u.fault == DecimalFault::NotDecimal) {
                    refuse(line, where + std::string(k.key) + " = " + text +
                                     " is not a decimal: it must be " +
                                     allowed(k.kind, p.ITERMAX, bits) +
                                     ", digits with an optional sign and point (no exponent, "
                                     "blanks or underscores)");
                }
                if (u.fault == DecimalFault::None) {
                    units = u.units;
                }
            } else if (v.is_number()) {
                const double r = v.is_integer() ? static_cast<double>(v.as_integer()->get())
                                                : v.as_floating_point()->get();
                text = toml_number(r);
                units = units_of_real(r, bits);
            } else {
                wrong_type();
            }
            if (!units || (k.kind == PictureKeyKind::Edge && *units < 1)) {
                out_of_range(text);
            }
            (p.*k.real).units = *units;
            return;
        }
        case PictureKeyKind::Flag:
            if (!v.is_boolean()) {
                wrong_type();
            }
            p.*k.flag = v.as_boolean()->get();
            return;
        case PictureKeyKind::OrbitFromB:
            if (!v.is_boolean()) {
                wrong_type();
            }
            // false says only "not from b", which every other rule is: it
            // leaves the rule as orbit (or its default) has it.
            if (v.as_boolean()->get()) {
                p.*k.rule = OrbitRule::FromB;
            }
            return;
        case PictureKeyKind::Orbit: {
            if (!v.is_string()) {
                wrong_type();
            }
            const std::string& word = v.as_string()->get();
            const std::optional<OrbitRule> rule = orbit_rule_of(word);
            if (!rule) {
                refuse(line, where + std::string(k.key) + " = \"" + echo_value(word) +
                                 "\" is not an orbit rule: it must be " + allowed(k.kind, 0, bits));
            }
            p.*k.rule = *rule;
            return;
        }
        case PictureKeyKind::Axes: {
            if (!v.is_string()) {
                wrong_type();
            }
            const AxesText a = axes_of_text(v.as_string()->get());
            if (!a.axes) {
                refuse(line, where + "axes = \"" + echo_value(v.as_string()->get()) +
                                 "\" is refused (" + a.fault + "): it must be " +
                                 allowed(k.kind, p.ITERMAX, bits));
            }
            p.*k.axes = *a.axes;
            return;
        }
        case PictureKeyKind::Pattern: {
            if (!v.is_string()) {
                wrong_type();
            }
            std::string pattern = pattern_of(v.as_string()->get());
            if (pattern.size() > kStrMax) {
                refuse(line, where + "slices is " + std::to_string(pattern.size()) +
                                 " characters long: it must be " + allowed(k.kind, 0, bits));
            }
            p.*k.text = std::move(pattern);
            return;
        }
        case PictureKeyKind::Direction:
        case PictureKeyKind::IterMax:
        case PictureKeyKind::IterMin:
        case PictureKeyKind::ColourStep:
        case PictureKeyKind::Precision:
            break;
    }
    if (!v.is_integer()) {
        wrong_type();
    }
    const std::int64_t n = v.as_integer()->get();
    bool fits = false;
    switch (k.kind) {
        case PictureKeyKind::Direction:
            fits = n == 1 || n == -1;
            break;
        case PictureKeyKind::IterMin:
            fits = n >= 0 && n <= p.ITERMAX;
            break;
        case PictureKeyKind::IterMax:
            fits = n >= 1 && n <= width_iter_max(bits);
            break;
        case PictureKeyKind::Precision:
            fits = n <= 64 && width_ok(static_cast<int>(n));
            break;
        default:
            fits = n >= 1 && n <= kFixMax;
            break;
    }
    if (!fits) {
        out_of_range(std::to_string(n));
    }
    if (k.count != nullptr) {
        p.*k.count = static_cast<std::int32_t>(n);
    } else {
        p.*k.whole = static_cast<std::int16_t>(n);
    }
}

// The decimal text of v.
std::string int128_text(Int128 v) {
    const bool neg = v < 0;
    UInt128 m = neg ? -static_cast<UInt128>(v) : static_cast<UInt128>(v);
    std::string d;
    do {
        d.insert(d.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    return neg ? "-" + d : d;
}

// The text of the axis of a range fault, and the keys that set it.
std::string range_text(const RangeFault& f) {
    std::string axis, keys;
    switch (f.axis) {
        case RangeFault::Axis::ReA:
            axis = "Re a";
            keys = "re_a + re_a_dir * edge";
            break;
        case RangeFault::Axis::ImA:
            axis = "Im a";
            keys = "im_a + im_a_dir * edge";
            break;
        case RangeFault::Axis::ReB:
            axis = "Re b";
            keys = "re_b + re_b_dir * edge";
            break;
        case RangeFault::Axis::ImB:
            axis = "Im b";
            keys = "im_b + im_b_dir * edge";
            break;
        case RangeFault::Axis::ImBTwiceReB:
            axis = "Im b (twice Re b)";
            keys = "twice re_b and twice re_b + re_b_dir * edge";
            break;
    }
    return axis + " leaves the " + std::to_string(f.bits) + "-bit range: with " +
           std::to_string(f.samples) + " samples a side it reaches " +
           toml_number(static_cast<double>(f.value) / std::ldexp(1.0, width_fraction(f.bits))) +
           " (" + int128_text(f.value) + " / " + unit_name(f.bits) +
           "), but every sample must lie from -8 to below 8; keep " + keys + " inside that range";
}

// The refusal of a picture that gives both orbit and orbit_from_b, each
// well formed, and where they disagree: orbit_from_b = true with another
// rule than "b", or false with "b". It is told at the later of the two.
std::optional<Refusal> orbit_disagreement(const toml::table& t, int number) {
    const toml::node* orbit = t.get("orbit");
    const toml::node* from_b = t.get("orbit_from_b");
    if (orbit == nullptr || from_b == nullptr || !orbit->is_string() || !from_b->is_boolean()) {
        return std::nullopt;  // one missing, or refused already
    }
    const std::string& word = orbit->as_string()->get();
    const std::optional<OrbitRule> rule = orbit_rule_of(word);
    const bool flag = from_b->as_boolean()->get();
    if (!rule || flag == (*rule == OrbitRule::FromB)) {
        return std::nullopt;
    }
    return Refusal{std::max(orbit->source().begin.line, from_b->source().begin.line),
                   picture_label(number) + "orbit_from_b = " + (flag ? "true" : "false") +
                       " disagrees with orbit = \"" + word +
                       "\": give one of them, or the two alike"};
}

// One [[picture]] table, picture number, whose header is on line LINE; what
// is wrong with it goes to OUT. Every key is checked, so that one run
// says every fault.
PictureParams take_picture(const toml::table& t, std::uint32_t line, int number, Refusals& out) {
    // The keys in the order of the file (the table keeps them sorted by
    // name); iter_min last, as its range depends on iter_max.
    struct Entry {
        std::uint32_t line;
        std::string_view key;
        const PictureKey* rule;  // null for an unknown key
        const toml::node* node;
    };
    std::vector<Entry> entries;
    for (auto&& [key, node] : t) {
        const std::string_view name = key.str();
        const auto rule = std::find_if(std::begin(kPictureKeys), std::end(kPictureKeys),
                                       [name](const PictureKey& k) { return k.key == name; });
        entries.push_back({key.source().begin.line, name,
                           rule == std::end(kPictureKeys) ? nullptr : &*rule, &node});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.line < b.line; });
    PictureParams p;
    const std::size_t faults = out.size();
    bool iter_max_known = true;
    const Entry* iter_min = nullptr;
    // The width first: the values are read at it (16 bits where it is
    // missing or bad, so that their faults are still told).
    for (const Entry& e : entries) {
        if (e.rule != nullptr && e.rule->kind == PictureKeyKind::Precision) {
            try {
                take_key(*e.rule, *e.node, e.line, number, p);
            } catch (const Refusal& r) {
                out.push_back(r);
            }
        }
    }
    for (const Entry& e : entries) {
        if (e.rule == nullptr) {
            out.push_back(
                {e.line, picture_label(number) + "unknown key \"" + echo_value(e.key) + "\""});
        } else if (e.rule->kind == PictureKeyKind::Precision) {
            continue;  // taken
        } else if (e.rule->kind == PictureKeyKind::IterMin) {
            iter_min = &e;  // its range needs iter_max
        } else {
            try {
                take_key(*e.rule, *e.node, e.line, number, p);
            } catch (const Refusal& r) {
                out.push_back(r);
                iter_max_known = iter_max_known && e.rule->kind != PictureKeyKind::IterMax;
            }
        }
    }
    // One missing key is said with what it takes, several in one line.
    std::vector<const PictureKey*> missing;
    for (const PictureKey& k : kPictureKeys) {
        if (k.required && !t.contains(k.key)) {
            iter_max_known = iter_max_known && k.kind != PictureKeyKind::IterMax;
            missing.push_back(&k);
        }
    }
    if (missing.size() == 1) {
        const PictureKey& k = *missing[0];
        out.push_back({line, picture_label(number) + std::string(k.key) +
                                 " is missing: it must be " +
                                 allowed(k.kind, iter_max_known ? p.ITERMAX : 0, p.precision)});
    } else if (!missing.empty()) {
        std::string keys;
        for (std::size_t i = 0; i < missing.size(); ++i) {
            keys.append(i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ");
            keys.append(missing[i]->key);
        }
        out.push_back({line, picture_label(number) + keys + " are missing"});
    }
    // With iter_max unknown, iter_min's type can be judged, not its range.
    if (iter_min != nullptr && (iter_max_known || !iter_min->node->is_integer())) {
        try {
            take_key(*iter_min->rule, *iter_min->node, iter_min->line, number, p);
        } catch (const Refusal& r) {
            out.push_back(r);
        }
    }
    if (const std::optional<Refusal> r = orbit_disagreement(t, number)) {
        out.push_back(*r);
    }
    if (p.im_b_twice_re_b && fixed_param(p.axes) != Param::ImB) {
        out.push_back({t.get("im_b_twice_re_b")->source().begin.line,
                       picture_label(number) +
                           "im_b_twice_re_b = true needs Im b fixed, but axes puts it on an "
                           "axis: leave im_b out of axes, or the rule out"});
    }
    if (out.size() > faults) {
        return p;  // the range of the cube needs every key right
    }
    if (const std::optional<RangeFault> f = picture_range_fault(p)) {
        // The line of the key whose axis it is.
        const std::string_view key = f->axis == RangeFault::Axis::ReA   ? "re_a"
                                     : f->axis == RangeFault::Axis::ImA ? "im_a"
                                     : f->axis == RangeFault::Axis::ReB ? "re_b"
                                     : f->axis == RangeFault::Axis::ImB ? "im_b"
                                                                        : "im_b_twice_re_b";
        out.push_back({t.get(key)->source().begin.line, picture_label(number) + range_text(*f)});
    }
    return p;
}

// The pictures of FILE; what is wrong with it goes to OUT.
std::vector<PictureParams> take_pictures(const toml::table& file, Refusals& out) {
    // Everything but [[picture]] tables is a fault.
    for (auto&& [key, node] : file) {
        if (key.str() != "picture") {
            out.push_back({key.source().begin.line,
                           "unknown key \"" + echo_value(key.str()) +
                               "\" outside the [[picture]] tables: a picture file holds "
                               "[[picture]] tables only"});
        }
    }
    const toml::node* list = file.get("picture");
    const std::string none = "no [[picture]] table: a picture file holds 1 to " +
                             std::to_string(kPicturesMax) + " of them";
    if (list == nullptr) {
        out.push_back({1, none});
        return {};
    }
    if (list->is_array() && list->as_array()->empty()) {
        out.push_back({list->source().begin.line, none});
        return {};
    }
    if (!list->is_array_of_tables()) {
        out.push_back({list->source().begin.line,
                       "picture must be [[picture]] tables, not " + type_name(list->type())});
        return {};
    }
    const toml::array& tables = *list->as_array();
    std::vector<PictureParams> pictures;
    int number = 0;
    for (const toml::node& t : tables) {
        ++number;
        const std::uint32_t line = t.source().begin.line;
        if (number > kPicturesMax) {
            out.push_back({line, picture_label(number) + "a picture file holds at most " +
                                     std::to_string(kPicturesMax) + " pictures"});
            break;
        }
        pictures.push_back(take_picture(*t.as_table(), line, number, out));
    }
    return pictures;
}

// toml++'s words for a fault of the syntax, as the reader's own: "Error
// while parsing key-value pair: expected '='" as "bad TOML (key-value
// pair): expected '='".
std::string syntax_fault(std::string_view description) {
    constexpr std::string_view kHead = "Error while parsing ";
    const std::size_t colon = description.find(": ");
    if (description.starts_with(kHead) && colon != std::string_view::npos) {
        const std::string_view what = description.substr(kHead.size(), colon - kHead.size());
        return "bad TOML (" + std::string(what) +
               "): " + std::string(description.substr(colon + 2));
    }
    return "bad TOML: " + std::string(description);
}

// name:LINE: what, on one line: toml++ quotes the character it stumbled
// on, which may be a newline or another control character, and a name may
// hold one too.
std::string located(std::string_view name, std::uint32_t line, std::string_view what) {
    return echo_name(name) + ":" + std::to_string(line) + ": " + echo_name(what);
}

}  // namespace

std::optional<RangeFault> picture_range_fault(const PictureParams& p, int most) {
    const int bits = p.precision;
    const Param fixed = fixed_param(p.axes);
    for (int n = 1; n <= most; ++n) {
        PictureParams q = p;
        const FixedFrame f = frame_of(q, static_cast<std::int16_t>(n));
        // The last sample of each parameter along an axis; the fixed one
        // is its start.
        const auto last = [&](Param at, std::int64_t begin, std::int64_t step) {
            return at == fixed ? Int128{begin} : Int128{begin} + Int128{n - 1} * step;
        };
        const Int128 ends[4] = {
            last(Param::ReA, f.XBEG, f.XSTEP), last(Param::ImA, f.YBEG, f.YSTEP),
            last(Param::ReB, f.ZBEG, f.ZSTEP), last(Param::ImB, f.TBEG, f.im_b_step)};
        constexpr RangeFault::Axis kAxis[4] = {RangeFault::Axis::ReA, RangeFault::Axis::ImA,
                                               RangeFault::Axis::ReB, RangeFault::Axis::ImB};
        for (int k = 0; k < 4; ++k) {
            if (!fits_width(ends[k], bits)) {
                return RangeFault{kAxis[k], n, ends[k], bits};
            }
        }
        if (p.im_b_twice_re_b) {
            // Re b runs from ZBEG to its last value, and twice the one
            // further from 0 is the first to leave.
            for (const Int128 twice : {2 * Int128{f.ZBEG}, 2 * ends[2]}) {
                if (!fits_width(twice, bits)) {
                    return RangeFault{RangeFault::Axis::ImBTwiceReB, n, twice, bits};
                }
            }
        }
    }
    return std::nullopt;
}

AxesText axes_of_text(std::string_view text) {
    Param found[3] = {};
    int n = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" \t", i), text.size());
        const std::string_view word = text.substr(i, end - i);
        const std::optional<Param> p = param_of_name(word);
        if (!p) {
            return {std::nullopt, "\"" + echo_value(word) + "\" is not a parameter"};
        }
        if (std::find(found, found + n, *p) != found + n) {
            return {std::nullopt, std::string(word) + " is there twice"};
        }
        if (n == 3) {
            return {std::nullopt, "it names more than three"};
        }
        found[n++] = *p;
        i = end;
    }
    if (n != 3) {
        return {std::nullopt, "it names " + std::to_string(n) + " of the three"};
    }
    return {PictureAxes{found[0], found[1], found[2]}, {}};
}

std::string axes_text(const PictureAxes& a) {
    std::string t(param_key(a.x));
    t.append(" ").append(param_key(a.y)).append(" ").append(param_key(a.z));
    return t;
}

std::optional<Param> param_of_name(std::string_view name) {
    for (const Param p : {Param::ReA, Param::ImA, Param::ReB, Param::ImB}) {
        if (param_key(p) == name) {
            return p;
        }
    }
    return std::nullopt;
}

std::string_view param_key(Param p) {
    switch (p) {
        case Param::ReA:
            return "re_a";
        case Param::ImA:
            return "im_a";
        case Param::ReB:
            return "re_b";
        case Param::ImB:
            break;
    }
    return "im_b";
}

PictureFile parse_picture_file(std::string_view text, std::string_view name) {
    PictureFile r;
    Refusals faults;
    if (const std::optional<DepthFault> deep = toml_depth_fault(text, kKeyPartsMax)) {
        // toml++ would recurse once a part, as deep as the stack goes.
        r.error = located(name, deep->line, deep->what);
        return r;
    }
    try {
        const toml::table file = toml::parse(text, name);
        r.pictures = take_pictures(file, faults);
    } catch (const toml::parse_error& e) {
        // The syntax stops the reading: nothing after it can be told.
        faults.push_back({e.source().begin.line, syntax_fault(e.description())});
    }
    if (faults.empty()) {
        return r;
    }
    r.pictures.clear();
    std::stable_sort(faults.begin(), faults.end(),
                     [](const Refusal& a, const Refusal& b) { return a.line < b.line; });
    for (std::size_t i = 0; i < faults.size() && i < kRefusalsShown; ++i) {
        r.error.append(i == 0 ? "" : "\n").append(located(name, faults[i].line, faults[i].what));
    }
    if (faults.size() > kRefusalsShown) {
        r.error.append("\n").append(echo_name(name)).append(": and ");
        r.error.append(std::to_string(faults.size() - kRefusalsShown)).append(" more");
    }
    return r;
}

PictureFile read_picture_file(const std::string& path) {
    PictureFile r;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"),
                                                            &std::fclose);
    if (!f) {
        r.error = echo_name(path) + ": cannot open the picture file: " + std::strerror(errno);
        return r;
    }
    std::string text;
    char buf[65536];
    std::size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        text.append(buf, got);
        if (text.size() > kPictureFileBytesMax) {
            r.error = echo_name(path) + ": the picture file is larger than " +
                      std::to_string(kPictureFileBytesMax >> 20) + " MiB";
            return r;
        }
    }
    if (std::ferror(f.get()) != 0) {
        r.error = echo_name(path) + ": cannot read the picture file: " + std::strerror(errno);
        return r;
    }
    return parse_picture_file(text, path);
}
