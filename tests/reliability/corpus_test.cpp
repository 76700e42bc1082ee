// Every input kept in the fuzz corpora (tests/fuzz/corpus/<target>/) goes
// through the same checks as in the fuzz targets, so the regular build runs
// them too.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reliability/keystream_check.h"
#include "reliability/renderargs_check.h"
#include "reliability/slicenorm_check.h"

namespace {

using CHECKFN = std::string (*)(const std::uint8_t*, std::size_t);

struct CORPUSTYP {
    const char* TARGET;
    CHECKFN CHECK;
};

const CORPUSTYP CORPORA[] = {
    {"keystream", &KEYSTREAM::CHECK},
    {"slicenorm", &SLICENORMCHECK::CHECK},
    {"renderargs", &RENDERARGSCHECK::CHECK},
};

std::filesystem::path CORPUSDIR(const char* target) {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / target;
}

class CORPUS : public ::testing::TestWithParam<CORPUSTYP> {};

TEST_P(CORPUS, EveryKeptInputPassesItsCheck) {
    const std::filesystem::path dir = CORPUSDIR(GetParam().TARGET);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        EXPECT_EQ(GetParam().CHECK(data.data(), data.size()), "") << entry.path();
    }
    EXPECT_GT(files, 0) << "empty corpus " << dir;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CORPUS, ::testing::ValuesIn(CORPORA),
                         [](const ::testing::TestParamInfo<CORPUSTYP>& info) {
                             return std::string(info.param.TARGET);
                         });

}  // namespace
