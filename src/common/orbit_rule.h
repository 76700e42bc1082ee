// Where the orbit of a sample starts.
//
// f(u) = u^3 - 3a^2 u + b has the two critical points +a and -a. Pictures
// follow one of them, or start at b, or take both: the count of a sample is
// then the smaller of its counts from -a and from +a, so that a sample
// never escapes exactly when both critical orbits stay bounded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class OrbitRule : std::uint8_t {
    MinusA,  // u = -a: UR := -AR, UI := -AI
    FromB,   // u = b: UR := BR, UI := BI
    PlusA,   // u = +a: UR := AR, UI := AI
    Both,    // the smaller of the counts from -a and from +a
};

// The word of each rule in picture files, in the order of the enumerators.
inline constexpr std::array<std::string_view, 4> kOrbitRuleWords = {"minus_a", "b", "plus_a",
                                                                    "both"};

constexpr std::string_view orbit_rule_word(OrbitRule rule) {
    return kOrbitRuleWords[static_cast<std::size_t>(rule)];
}

// The rule a picture file's word names, if it names one.
constexpr std::optional<OrbitRule> orbit_rule_of(std::string_view word) {
    for (std::size_t i = 0; i < kOrbitRuleWords.size(); ++i) {
        if (kOrbitRuleWords[i] == word) {
            return static_cast<OrbitRule>(i);
        }
    }
    return std::nullopt;
}
