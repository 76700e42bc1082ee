// The orbit test at 16, 32 and 64 bits: cases worked out with exact integer
// arithmetic from the recipe (not with this code), at each width, and the
// 16-bit width against orbit.
#include "volume/orbit_at.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/fixed.h"
#include "common/orbit_rule.h"
#include "common/width.h"
#include "volume/orbit.h"

namespace {

using Point = std::pair<std::int64_t, std::int64_t>;
using Setup = std::pair<std::int64_t, std::int64_t>;  // ARAI6, AR2_AI2

// What orbit_seq_at reports: the set-up values and every point of the
// orbit, the start point first.
struct Record {
    std::optional<Setup> setup;
    std::vector<Point> u;
    void start(std::int64_t arai6, std::int64_t ar2ai2, std::int64_t ur, std::int64_t ui) {
        setup = Setup{arai6, ar2ai2};
        u.emplace_back(ur, ui);
    }
    void step(std::int64_t ur, std::int64_t ui) { u.emplace_back(ur, ui); }
};

struct WidthCase {
    const char* name;
    int bits;
    std::int64_t AR, AI, BR, BI;
    OrbitRule rule;
    std::int32_t ITERMAX;
    std::int32_t ITERATIONS;
    std::optional<Setup> setup;  // nullopt: the set-up fails
    std::vector<Point> u;        // the first points of the orbit, the start point first
};

template <int B>
Record record(const WidthCase& c) {
    Record r;
    (void)orbit_seq_at<B>(c.AR, c.AI, c.BR, c.BI, c.rule, c.ITERMAX, r);
    return r;
}

Record record_at(const WidthCase& c) {
    return c.bits == 16 ? record<16>(c) : c.bits == 32 ? record<32>(c) : record<64>(c);
}

}  // namespace

// At every width: the cases of the 16-bit test scaled to the width (exact
// where their values are), the edges of the set-up, an end by every value
// that must fit, an end in the last permitted step, and both critical
// orbits.
TEST(OrbitAt, HandComputedCases) {
    // clang-format off
    const std::vector<WidthCase> cases = {
        {"a = 0, b = 0 stays at 0 up to the limit", 16, 0, 0, 0, 0, OrbitRule::MinusA, 32767,
         32767, {{0, 0}},
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"a = 0.5, b = 0.25", 16, 2048, 0, 1024, 0, OrbitRule::MinusA, 11, 11, {{0, 1024}},
         {{-2048, 0}, {2048, 0}, {0, 0}, {1024, 0}, {320, 0}, {785, 0}, {463, 0}, {682, 0},
          {531, 0}, {634, 0}, {563, 0}, {612, 0}}},
        {"a = 0.5, b = 0.25 from +a: one step ahead", 16, 2048, 0, 1024, 0, OrbitRule::PlusA, 11,
         11, {{0, 1024}},
         {{2048, 0}, {0, 0}, {1024, 0}, {320, 0}, {785, 0}, {463, 0}, {682, 0}, {531, 0},
          {634, 0}, {563, 0}, {612, 0}, {578, 0}}},
        // From +a, worked out by hand. a = 1, b = 1: ARAI6 = 0, AR2_AI2 =
        // 4096. u = 4096: sr = 4096, fr = 4096 - 3 (0 + 4096) = -8192, UT =
        // 4096 + (-8192 4096) sar 12 = -4096, fi = 0 - 3 (4096 - 4096) = 0,
        // UI = 0. u = -4096: sr = 4096, fr = -8192, UT = 4096 + 8192 =
        // 12288. Then sr = 12288^2 sar 12 = 36864 >= 16384: an escape after
        // 2 steps, where the orbit from -a (-4096, 12288) takes 1.
        {"a = 1, b = 1 from +a: -1, then 3 escapes", 16, 4096, 0, 4096, 0, OrbitRule::PlusA, 11, 2,
         {{0, 4096}}, {{4096, 0}, {-4096, 0}, {12288, 0}}},
        {"a = 1, b = 1 from -a: 3 escapes at once", 16, 4096, 0, 4096, 0, OrbitRule::MinusA, 11, 1,
         {{0, 4096}}, {{-4096, 0}, {12288, 0}}},
        {"a = 1, b = 1, both: the smaller", 16, 4096, 0, 4096, 0, OrbitRule::Both, 11, 1,
         {{0, 4096}}, {}},
        // a = 0.5i, b = 0: AR2_AI2 = -1024, ARAI6 = 0. u = (0, 2048): si =
        // 1024, fr = 0 - 3 (1024 - 1024) = 0, UT = 0, fi = 1024 - 3 (0 +
        // 1024) = -2048, UI = 0 - (-2048 2048) sar 12 = 1024. Then si = 256,
        // fi = -2816, UI = -((-2816 1024) sar 12) = 704; si = 121, fi =
        // -2951, UI = -((-2951 704) sar 12) = -(-507.2 rounded down) = 508.
        // From -a the same steps give -507 (the case below): the
        // shift rounds down, so the orbit of +a is not the mirror of -a's.
        {"a = 0.5i from +a: not the mirror of -a's", 16, 0, 2048, 0, 0, OrbitRule::PlusA, 3, 3,
         {{0, -1024}}, {{0, 2048}, {0, 1024}, {0, 704}, {0, 508}}},
        {"a = 0.5i from -a, the same three steps", 16, 0, 2048, 0, 0, OrbitRule::MinusA, 3, 3,
         {{0, -1024}}, {{0, -2048}, {0, -1024}, {0, -704}, {0, -507}}},
        // AR = AI = 4730: 6 AR AI sar 12 = 134237400 sar 12 = 32772 does not
        // fit, so the set-up fails whichever critical point the orbit starts
        // from.
        {"the set-up fails from +a too", 16, 4730, 4730, 0, 0, OrbitRule::PlusA, 11, 0,
         std::nullopt, {}},
        {"and for both", 16, 4730, 4730, 0, 0, OrbitRule::Both, 11, 0, std::nullopt, {}},
        {"a = 0.5 + 0.5i alternates", 16, 2048, 2048, 0, 0, OrbitRule::MinusA, 1000, 1000,
         {{6144, 0}},
         {{-2048, -2048}, {-2048, 2048}, {4096, 4096}, {-2048, 2048}, {4096, 4096}}},
        {"a = 0.5i creeps toward 0", 16, 0, 2048, 0, 0, OrbitRule::MinusA, 11, 11, {{0, -1024}},
         {{0, -2048}, {0, -1024}, {0, -704}, {0, -507}}},
        {"b = 1 escapes at the third test", 16, 0, 0, 4096, 0, OrbitRule::MinusA, 11, 2, {{0, 0}},
         {{0, 0}, {4096, 0}, {8192, 0}}},
        {"b = 1: the point 2 of the last step is not tested", 16, 0, 0, 4096, 0, OrbitRule::MinusA,
         2, 2, {{0, 0}},
         {{0, 0}, {4096, 0}, {8192, 0}}},
        {"a = -1 escapes after one step", 16, -4096, 0, 0, 0, OrbitRule::MinusA, 11, 1,
         {{0, 4096}},
         {{4096, 0}, {-8192, 0}}},
        {"a = 2: the start point escapes", 16, 8192, 0, 0, 0, OrbitRule::MinusA, 11, 0,
         {{0, 16384}},
         {{-8192, 0}}},
        {"from b = 1.9: the new real part does not fit", 16, 0, 0, 7782, 0, OrbitRule::FromB, 11,
         0, {{0, 0}},
         {{7782, 0}}},
        {"from b = 1.9i: fr does not fit", 16, 0, 0, 0, 7782, OrbitRule::FromB, 11, 0, {{0, 0}},
         {{0, 7782}}},
        {"AR = 1, AI = -1: ARAI6 = -1", 16, 1, -1, 0, 0, OrbitRule::MinusA, 11, 11, {{-1, 0}},
         {{-1, 1}, {-1, 0}}},
        {"with ITERMAX 0 the loop runs once", 16, 0, 0, 0, 0, OrbitRule::MinusA, 0, 1, {{0, 0}},
         {{0, 0}, {0, 0}}},
        {"6 AR is not wrapped: 6 AR AI does not fit", 16, 10240, 6144, 0, 0, OrbitRule::MinusA, 11,
         0, std::nullopt,
         {}},
        {"a = 0, b = 0 stays at 0 up to the limit", 32, 0, 0, 0, 0, OrbitRule::MinusA, 1000000,
         1000000, {{0, 0}},
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"a = 0.5, b = 0.25", 32, 134217728, 0, 67108864, 0, OrbitRule::MinusA, 11, 11,
         {{0, 67108864}},
         {{-134217728, 0}, {134217728, 0}, {0, 0}, {67108864, 0}, {20971520, 0}, {51508224, 0},
          {30374183, 0}, {44717123, 0}, {34811936, 0}, {41585382, 0}, {36917854, 0},
          {40118753, 0}}},
        {"a = 0.5, b = 0.25 from +a: one step ahead", 32, 134217728, 0, 67108864, 0,
         OrbitRule::PlusA, 11, 11, {{0, 67108864}},
         {{134217728, 0}, {0, 0}, {67108864, 0}, {20971520, 0}, {51508224, 0}, {30374183, 0},
          {44717123, 0}, {34811936, 0}, {41585382, 0}, {36917854, 0}, {40118753, 0},
          {37915911, 0}}},
        {"a = 0.5 + 0.5i alternates", 32, 134217728, 134217728, 0, 0, OrbitRule::MinusA, 1000,
         1000, {{402653184, 0}},
         {{-134217728, -134217728}, {-134217728, 134217728}, {268435456, 268435456},
          {-134217728, 134217728}, {268435456, 268435456}}},
        {"a = 0.5i creeps toward 0", 32, 0, 134217728, 0, 0, OrbitRule::MinusA, 11, 11,
         {{0, -67108864}},
         {{0, -134217728}, {0, -67108864}, {0, -46137344}, {0, -33240064}}},
        {"b = 1 escapes at the third test", 32, 0, 0, 268435456, 0, OrbitRule::MinusA, 11, 2,
         {{0, 0}},
         {{0, 0}, {268435456, 0}, {536870912, 0}}},
        {"b = 1: the point 2 of the last step is not tested", 32, 0, 0, 268435456, 0,
         OrbitRule::MinusA, 2, 2, {{0, 0}},
         {{0, 0}, {268435456, 0}, {536870912, 0}}},
        {"a = -1 escapes after one step", 32, -268435456, 0, 0, 0, OrbitRule::MinusA, 11, 1,
         {{0, 268435456}},
         {{268435456, 0}, {-536870912, 0}}},
        {"a = 2: the start point escapes", 32, 536870912, 0, 0, 0, OrbitRule::MinusA, 11, 0,
         {{0, 1073741824}},
         {{-536870912, 0}}},
        {"from b = 1.9: the new real part does not fit", 32, 0, 0, 510001152, 0, OrbitRule::FromB,
         11, 0, {{0, 0}},
         {{510001152, 0}}},
        {"from b = 1.9i: fr does not fit", 32, 0, 0, 0, 510001152, OrbitRule::FromB, 11, 0,
         {{0, 0}},
         {{0, 510001152}}},
        {"AR = 1, AI = -1: ARAI6 = -1", 32, 1, -1, 0, 0, OrbitRule::MinusA, 11, 11, {{-1, 0}},
         {{-1, 1}, {-1, 0}}},
        {"with ITERMAX 0 the loop runs once", 32, 0, 0, 0, 0, OrbitRule::MinusA, 0, 1, {{0, 0}},
         {{0, 0}, {0, 0}}},
        {"6 AR is not wrapped: 6 AR AI does not fit", 32, 671088640, 402653184, 0, 0,
         OrbitRule::MinusA, 11, 0, std::nullopt,
         {}},
        {"a = 0, b = 0 stays at 0 up to the limit", 64, 0, 0, 0, 0, OrbitRule::MinusA, 1000000,
         1000000, {{0, 0}},
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"a = 0.5, b = 0.25", 64, 576460752303423488, 0, 288230376151711744, 0, OrbitRule::MinusA,
         11, 11, {{0, 288230376151711744}},
         {{-576460752303423488, 0}, {576460752303423488, 0}, {0, 0}, {288230376151711744, 0},
          {90071992547409920, 0}, {221226137555042304, 0}, {130456124500367680, 0},
          {192058580688783545, 0}, {149516127156065253, 0}, {178607856042000957, 0},
          {158560977846100874, 0}, {172308732545564872, 0}}},
        {"a = 0.5, b = 0.25 from +a: one step ahead", 64, 576460752303423488, 0,
         288230376151711744, 0, OrbitRule::PlusA, 11, 11, {{0, 288230376151711744}},
         {{576460752303423488, 0}, {0, 0}, {288230376151711744, 0}, {90071992547409920, 0},
          {221226137555042304, 0}, {130456124500367680, 0}, {192058580688783545, 0},
          {149516127156065253, 0}, {178607856042000957, 0}, {158560977846100874, 0},
          {172308732545564872, 0}, {162847600511582124, 0}}},
        {"a = 0.5 + 0.5i alternates", 64, 576460752303423488, 576460752303423488, 0, 0,
         OrbitRule::MinusA, 1000, 1000, {{1729382256910270464, 0}},
         {{-576460752303423488, -576460752303423488}, {-576460752303423488, 576460752303423488},
          {1152921504606846976, 1152921504606846976}, {-576460752303423488, 576460752303423488},
          {1152921504606846976, 1152921504606846976}}},
        {"a = 0.5i creeps toward 0", 64, 0, 576460752303423488, 0, 0, OrbitRule::MinusA, 11, 11,
         {{0, -288230376151711744}},
         {{0, -576460752303423488}, {0, -288230376151711744}, {0, -198158383604301824},
          {0, -142764987796946944}}},
        {"b = 1 escapes at the third test", 64, 0, 0, 1152921504606846976, 0, OrbitRule::MinusA,
         11, 2, {{0, 0}},
         {{0, 0}, {1152921504606846976, 0}, {2305843009213693952, 0}}},
        {"b = 1: the point 2 of the last step is not tested", 64, 0, 0, 1152921504606846976, 0,
         OrbitRule::MinusA, 2, 2, {{0, 0}},
         {{0, 0}, {1152921504606846976, 0}, {2305843009213693952, 0}}},
        {"a = -1 escapes after one step", 64, -1152921504606846976, 0, 0, 0, OrbitRule::MinusA, 11,
         1, {{0, 1152921504606846976}},
         {{1152921504606846976, 0}, {-2305843009213693952, 0}}},
        {"a = 2: the start point escapes", 64, 2305843009213693952, 0, 0, 0, OrbitRule::MinusA, 11,
         0, {{0, 4611686018427387904}},
         {{-2305843009213693952, 0}}},
        {"from b = 1.9: the new real part does not fit", 64, 0, 0, 2190438268762324992, 0,
         OrbitRule::FromB, 11, 0, {{0, 0}},
         {{2190438268762324992, 0}}},
        {"from b = 1.9i: fr does not fit", 64, 0, 0, 0, 2190438268762324992, OrbitRule::FromB, 11,
         0, {{0, 0}},
         {{0, 2190438268762324992}}},
        {"AR = 1, AI = -1: ARAI6 = -1", 64, 1, -1, 0, 0, OrbitRule::MinusA, 11, 11, {{-1, 0}},
         {{-1, 1}, {-1, 0}}},
        {"with ITERMAX 0 the loop runs once", 64, 0, 0, 0, 0, OrbitRule::MinusA, 0, 1, {{0, 0}},
         {{0, 0}, {0, 0}}},
        {"6 AR is not wrapped: 6 AR AI does not fit", 64, 2882303761517117440, 1729382256910270464,
         0, 0, OrbitRule::MinusA, 11, 0, std::nullopt,
         {}},
        {"AR = AI = 4729: ARAI6 just fits", 16, 4729, 4729, 0, 0, OrbitRule::MinusA, 11, 1,
         {{32758, 0}},
         {{-4729, -4729}, {-25216, 25216}}},
        {"one more: ARAI6 does not fit", 16, 4730, 4730, 0, 0, OrbitRule::MinusA, 11, 0,
         std::nullopt,
         {}},
        {"the largest AR whose AR2_AI2 fits", 16, 11585, 0, 0, 0, OrbitRule::MinusA, 11, 0,
         {{0, 32766}},
         {{-11585, 0}}},
        {"one more: AR2_AI2 does not fit", 16, 11586, 0, 0, 0, OrbitRule::MinusA, 11, 0,
         std::nullopt,
         {}},
        {"AR = AI = 309962565: ARAI6 just fits", 32, 309962565, 309962565, 0, 0, OrbitRule::MinusA,
         11, 1, {{2147483640, 0}},
         {{-309962565, -309962565}, {-1653133674, 1653133674}}},
        {"one more: ARAI6 does not fit", 32, 309962566, 309962566, 0, 0, OrbitRule::MinusA, 11, 0,
         std::nullopt,
         {}},
        {"the largest AR whose AR2_AI2 fits", 32, 759250124, 0, 0, 0, OrbitRule::MinusA, 11, 0,
         {{0, 2147483642}},
         {{-759250124, 0}}},
        {"one more: AR2_AI2 does not fit", 32, 759250125, 0, 0, 0, OrbitRule::MinusA, 11, 0,
         std::nullopt,
         {}},
        {"the largest AR = AI whose ARAI6 fits", 64, 1331279082078542925, 1331279082078542925, 0,
         0, OrbitRule::MinusA, 11, 1, {{9223372036854775806, 0}},
         {{-1331279082078542925, -1331279082078542925},
          {-7100155104418895599, 7100155104418895599}}},
        {"one more: ARAI6 does not fit", 64, 1331279082078542926, 1331279082078542926, 0, 0,
         OrbitRule::MinusA, 11, 0, std::nullopt,
         {}},
        {"the largest AR whose AR2_AI2 fits", 64, 3260954456333195553, 0, 0, 0, OrbitRule::MinusA,
         11, 0, {{0, 9223372036854775807}},
         {{-3260954456333195553, 0}}},
        {"one more: AR2_AI2 does not fit", 64, 3260954456333195554, 0, 0, 0, OrbitRule::MinusA, 11,
         0, std::nullopt,
         {}},
        {"UI does not fit", 16, -2392, 2057, 3542, 138, OrbitRule::PlusA, 30, 2, {{-7208, 363}},
         {{-2392, 2057}, {1552, -3033}, {6137, 4032}}},
        {"fi does not fit", 16, -828, -2302, 55, 3395, OrbitRule::FromB, 30, 3, {{2792, -1127}},
         {{55, 3395}, {2301, 3829}, {-742, 5265}}},
        {"fr does not fit", 16, -2159, -273, -3071, -2450, OrbitRule::MinusA, 30, 2, {{863, 1119}},
         {{2159, 273}, {-4212, -2902}, {1658, -6932}}},
        {"UT does not fit", 16, 268, -3174, 667, -2941, OrbitRule::PlusA, 30, 2, {{-1247, -2443}},
         {{268, -3174}, {1631, -6672}, {-7108, 149}}},
        {"a value does not fit in the last step", 16, -2402, 1708, -5763, 990, OrbitRule::MinusA,
         4, 3, {{-6010, 696}},
         {{2402, -1708}, {-4909, 3921}, {-2571, 5091}}},
        {"the two products are shifted as one sum", 16, -1359, -75, 3111, -1123, OrbitRule::MinusA,
         50, 12, {{149, 449}},
         {{1359, 75}, {2815, -1172}, {2781, -2404}}},
        {"UI does not fit", 32, 206012754, 162519198, -152345019, 389110326, OrbitRule::PlusA, 30,
         2, {{748359282, 59711803}},
         {{206012754, 162519198}, {58055829, -66081653}, {-383152831, 266089190}}},
        {"fi does not fit", 32, 104425596, 247206818, 488944848, -258184734, OrbitRule::MinusA, 30,
         2, {{577003940, -187033809}},
         {{-104425596, -247206818}, {-10821868, -453027644}, {-415011138, 106230795}}},
        {"fr does not fit", 32, -77826273, -69014246, 104506120, 318018235, OrbitRule::MinusA, 30,
         3, {{120053922, 4820386}},
         {{77826273, 69014246}, {122288105, 292335152}, {-181058868, 82878550}}},
        {"UT does not fit", 32, -184046479, -125874352, 141179526, -164840450, OrbitRule::PlusA,
         30, 2, {{517816795, 67162342}},
         {{-184046479, -125874352}, {71400179, 134832847}, {298691067, -409178009}}},
        {"a value does not fit in the last step", 32, 27002361, -108432773, 154926855, -48180834,
         OrbitRule::MinusA, 4, 3, {{-65444579, -41084509}},
         {{-27002361, 108432773}, {129037395, -19377973}, {246699287, -38951271}}},
        {"the two products are shifted as one sum", 32, -199035072, -18652478, 109082123,
         -15385226, OrbitRule::PlusA, 50, 49, {{82980781, 146281141}},
         {{-199035072, -18652478}, {322162357, 45961869}, {32307233, 7143090}}},
        {"UI does not fit", 64, 757196270393459200, -606427554321695744, 683452986044060160,
         704422826099708928, OrbitRule::MinusA, 30, 2,
         {{-2389675345085004270, 178322472462927434}},
         {{-757196270393459200, 606427554321695744}, {79717381759946461, -529469931150406365},
          {1693845661574043802, 1219406478079152800}}},
        {"fi does not fit", 64, 448535668818876032, -725000538072034560, 670285095829282816,
         -121327415647461376, OrbitRule::MinusA, 30, 3,
         {{-1692336902063820446, -281408172807549173}},
         {{-448535668818876032, 725000538072034560}, {-258144675659192209, -206334783762065767},
          {795994247251281544, -675762081890277534}}},
        {"fr does not fit", 64, -436449447078299264, -17538981179509146, 1082352646926809088,
         -544177970988721152, OrbitRule::PlusA, 30, 2, {{39837293037866385, 164955292475866035}},
         {{-436449447078299264, -17538981179509146}, {1206839429526851121, -529105301122992703},
          {1105891713392963672, -1986588732038635124}}},
        {"UT does not fit", 64, -672717538426471040, -1099521377740353536, 2277017353821063168,
         -480297930959427328, OrbitRule::PlusA, 30, 2,
         {{3849354765568382231, -656071007938576850}},
         {{-672717538426471040, -1099521377740353536},
          {-935979225464232114, -234293228938790046}, {-604014348137321077, 1791186558127923570}}},
        {"a value does not fit in the last step", 64, -285964312680671621, 1140612820642118793,
         1088324478520259064, -748454875600310759, OrbitRule::PlusA, 7, 6,
         {{-1697468006206960932, -1057506528947955756}},
         {{-285964312680671621, 1140612820642118793}, {-555835534262143295, 1063291041347949164},
          {-717562965671837330, 1196090747326529116}}},
        {"both: 50 from -a, 6 from +a", 16, 1696, -343, -1290, 2891, OrbitRule::Both, 50, 6,
         {{-853, 673}},
         {}},
        {"both: that from -a", 16, 1696, -343, -1290, 2891, OrbitRule::MinusA, 50, 50,
         {{-853, 673}},
         {{-1696, 343}, {-782, 2543}}},
        {"both: that from +a", 16, 1696, -343, -1290, 2891, OrbitRule::PlusA, 50, 6, {{-853, 673}},
         {{1696, -343}, {-1799, 3240}}},
        {"both: 50 from -a, 8 from +a", 32, -186982706, 2094688, 90100955, -40714126,
         OrbitRule::Both, 50, 8, {{-8754517, 130229237}},
         {}},
        {"both: that from -a", 32, -186982706, 2094688, 90100955, -40714126, OrbitRule::MinusA, 50,
         50, {{-8754517, 130229237}},
         {{186982706, -2094688}, {-91279723, -34616292}}},
        {"both: that from +a", 32, -186982706, 2094688, 90100955, -40714126, OrbitRule::PlusA, 50,
         8, {{-8754517, 130229237}},
         {{-186982706, 2094688}, {271481632, -46811959}}},
        {"both: 3 from -a, 50 from +a", 64, 180644837850030127, -612709261316967204,
         -475185370767953135, -238164741614093818, OrbitRule::Both, 50, 3,
         {{-576011973326278195, -297314327204443943}},
         {}},
        {"both: that from -a", 64, 180644837850030127, -612709261316967204, -475185370767953135,
         -238164741614093818, OrbitRule::MinusA, 50, 3,
         {{-576011973326278195, -297314327204443943}},
         {{-180644837850030127, 612709261316967204}, {-772431837775135486, 17676981123618393}}},
        {"both: that from +a", 64, 180644837850030127, -612709261316967204, -475185370767953135,
         -238164741614093818, OrbitRule::PlusA, 50, 50,
         {{-576011973326278195, -297314327204443943}},
         {{180644837850030127, -612709261316967204}, {-177938903760770785, -494006464351806028}}},
    };
    // clang-format on
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.bits) + " bits");
        EXPECT_EQ(orbit_at_width(c.bits, c.AR, c.AI, c.BR, c.BI, c.rule, c.ITERMAX), c.ITERATIONS);
        if (c.rule == OrbitRule::Both) {
            continue;
        }
        const Record r = record_at(c);
        EXPECT_EQ(r.setup, c.setup);
        ASSERT_GE(r.u.size(), c.u.size());
        for (std::size_t k = 0; k < c.u.size(); ++k) {
            EXPECT_EQ(r.u[k], c.u[k]) << "point " << k;
        }
        // A completed orbit has its count of points after the start.
        if (c.setup) {
            EXPECT_EQ(r.u.size(), static_cast<std::size_t>(c.ITERATIONS) + 1);
        }
    }
}

// At 16 bits the width's test is orbit: random samples over the whole
// range of every input (a quarter near 0, where orbits run long), both
// start rules that orbit knows, limits up to 32767.
TEST(OrbitAt, At16BitsEqualsOrbit) {
#if defined(NDEBUG)
    constexpr int kSamples = 2000000;
#else
    constexpr int kSamples = 200000;
#endif
    std::mt19937 rng(20260433);
    std::uniform_int_distribution<int> any16(kFixMin, kFixMax);
    for (int k = 0; k < kSamples; ++k) {
        const int shrink = k % 4 == 0 ? 3 : 0;
        const auto v = [&] { return narrow16(any16(rng) >> shrink); };
        const std::int16_t AR = v(), AI = v(), BR = v(), BI = v();
        const bool from_b = (k & 1) != 0;
        const std::int16_t ITERMAX =
            k % 1000 == 0 ? narrow16(any16(rng) & 0x7FFF) : narrow16(k % 64 - 2);
        ASSERT_EQ(
            orbit_at<16>(AR, AI, BR, BI, from_b ? OrbitRule::FromB : OrbitRule::MinusA, ITERMAX),
            orbit(AR, AI, BR, BI, from_b, ITERMAX))
            << AR << " " << AI << " " << BR << " " << BI << " " << from_b << " " << ITERMAX;
    }
}

namespace {

// The points of orbit_run_at from u for a and b, the start point first.
template <int B>
std::pair<std::int32_t, std::vector<Point>> run_from(std::int64_t AR, std::int64_t AI,
                                                     std::int64_t BR, std::int64_t BI,
                                                     std::int64_t UR, std::int64_t UI,
                                                     std::int32_t ITERMAX) {
    Record r;
    const OrbitSetup s = orbit_setup_at<B>(AR, AI);
    if (!s.ok) {
        return {0, {}};
    }
    const std::int32_t it = orbit_run_at<B>(s, BR, BI, UR, UI, ITERMAX, r);
    return {it, r.u};
}

}  // namespace

// The orbit from a given point u, the test of a point of the Julia set of
// one sample: cases worked out by hand from the recipe at 16 bits, and
// the same inputs scaled to 32 and 64 bits, worked out with exact integers.
TEST(OrbitAt, FromAGivenPoint) {
    // a = 0, b = 0: u -> u^3. 0.5 goes to 1/8, 1/512 and 0; 1.5 to 3.375,
    // which escapes; 2 escapes at once; 0.5i goes to -i/8.
    EXPECT_EQ((run_from<16>(0, 0, 0, 0, 2048, 0, 20)),
              (std::pair<std::int32_t, std::vector<Point>>{
                  20, {{2048, 0}, {512, 0}, {8, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                       {0, 0},    {0, 0},   {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                       {0, 0},    {0, 0},   {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}));
    EXPECT_EQ((run_from<16>(0, 0, 0, 0, 6144, 0, 20).first), 1);
    EXPECT_EQ((run_from<16>(0, 0, 0, 0, 6144, 0, 20).second),
              (std::vector<Point>{{6144, 0}, {13824, 0}}));
    EXPECT_EQ((run_from<16>(0, 0, 0, 0, 8192, 0, 20).first), 0);
    EXPECT_EQ((run_from<16>(0, 0, 0, 0, 0, 2048, 1).second),
              (std::vector<Point>{{0, 2048}, {0, -512}}));
    EXPECT_EQ((run_from<64>(0, 0, 0, 0, std::int64_t{1} << 59, 0, 1).second),
              (std::vector<Point>{{std::int64_t{1} << 59, 0}, {std::int64_t{1} << 57, 0}}));

    // a = 0.5 + 0.25i, b = 0.125i, u = -0.25 + 0.75i: ARAI6 3072, AR2_AI2
    // 768; u goes to (4544, -1600), then (-244, -7659), where fr = 14 - 3
    // (14321 + 768) does not fit: 2 steps.
    EXPECT_EQ((run_from<16>(2048, 1024, 0, 512, -1024, 3072, 50)),
              (std::pair<std::int32_t, std::vector<Point>>{
                  2, {{-1024, 3072}, {4544, -1600}, {-244, -7659}}}));
    constexpr std::int64_t k32 = std::int64_t{1} << 16, k64 = std::int64_t{1} << 48;
    EXPECT_EQ((run_from<32>(2048 * k32, 1024 * k32, 0, 512 * k32, -1024 * k32, 3072 * k32, 50)),
              (std::pair<std::int32_t, std::vector<Point>>{
                  2, {{-67108864, 201326592}, {297795584, -104857600}, {-15972352, -501958656}}}));
    EXPECT_EQ((run_from<64>(2048 * k64, 1024 * k64, 0, 512 * k64, -1024 * k64, 3072 * k64, 50)),
              (std::pair<std::int32_t, std::vector<Point>>{
                  2,
                  {{-288230376151711744, 864691128455135232},
                   {1279022294173220864, -450359962737049600},
                   {-68600729480200192, -2155896011464114176}}}));

    // a = 0.5, b = 0.25 from u = 0.25: the orbit from -a a step later
    // (HandComputedCases), to the limit.
    EXPECT_EQ((run_from<16>(2048, 0, 1024, 0, 1024, 0, 11).second), (std::vector<Point>{{1024, 0},
                                                                                        {320, 0},
                                                                                        {785, 0},
                                                                                        {463, 0},
                                                                                        {682, 0},
                                                                                        {531, 0},
                                                                                        {634, 0},
                                                                                        {563, 0},
                                                                                        {612, 0},
                                                                                        {578, 0},
                                                                                        {601, 0},
                                                                                        {586, 0}}));
    EXPECT_EQ((run_from<32>(2048 * k32, 0, 1024 * k32, 0, 1024 * k32, 0, 11).second.back()),
              (Point{38388215, 0}));
    EXPECT_EQ((run_from<64>(2048 * k64, 0, 1024 * k64, 0, 1024 * k64, 0, 11).second.back()),
              (Point{164876131635768024, 0}));

    // A sample whose set-up fails has 0 wherever the orbit starts.
    EXPECT_EQ(orbit_from_at<16>(4730, 4730, 0, 0, 0, 0, 50), 0);
}

// Started at -a, +a or b, the orbit from a given point is the orbit of
// that rule: random samples over the whole range at every width.
TEST(OrbitAt, FromAPointIsTheRuleFromThere) {
    std::mt19937_64 rng(20260435);
    for (const int bits : {16, 32, 64}) {
        for (int k = 0; k < 20000; ++k) {
            // A quarter near 0, where orbits run long.
            const int shrink = (k % 4 == 0 ? 3 : 0) + 64 - bits;
            const auto v = [&] { return static_cast<std::int64_t>(rng()) >> shrink; };
            const std::int64_t AR = v(), AI = v(), BR = v(), BI = v();
            const std::int32_t ITERMAX = k % 50 + 1;
            // -a fits when the set-up passes; otherwise both are 0.
            const bool ok = bits == 16   ? orbit_setup_at<16>(AR, AI).ok
                            : bits == 32 ? orbit_setup_at<32>(AR, AI).ok
                                         : orbit_setup_at<64>(AR, AI).ok;
            const std::int64_t UR = ok ? -AR : 0, UI = ok ? -AI : 0;
            ASSERT_EQ(orbit_from_at_width(bits, AR, AI, BR, BI, UR, UI, ITERMAX),
                      orbit_at_width(bits, AR, AI, BR, BI, OrbitRule::MinusA, ITERMAX))
                << bits << " " << AR << " " << AI << " " << BR << " " << BI;
            ASSERT_EQ(orbit_from_at_width(bits, AR, AI, BR, BI, AR, AI, ITERMAX),
                      orbit_at_width(bits, AR, AI, BR, BI, OrbitRule::PlusA, ITERMAX));
            ASSERT_EQ(orbit_from_at_width(bits, AR, AI, BR, BI, BR, BI, ITERMAX),
                      orbit_at_width(bits, AR, AI, BR, BI, OrbitRule::FromB, ITERMAX));
        }
    }
}
