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
#include "reliability/picturefile_check.h"
#include "reliability/renderargs_check.h"
#include "reliability/slicenorm_check.h"

namespace {

using CheckFn = std::string (*)(const std::uint8_t*, std::size_t);

struct CorpusFile {
    const char* target;
    CheckFn check;
};

// Each target serves twice, as the directory name under the corpus and as the test's name suffix.
const CorpusFile corpora[] = {
    {"keystream", &keystream::check},
    {"slicenorm", &slice_norm_check::check},
    {"renderargs", &render_args_check::check},
    {"picturefile", &picture_file_check::check},
};

std::filesystem::path corpus_dir(const char* target) {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / target;
}

class Corpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(Corpus, EveryKeptInputPassesItsCheck) {
    const std::filesystem::path dir = corpus_dir(GetParam().target);
    // Stops here on a missing directory, since the iterator below would throw.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from parsing as a function declaration.
        const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        // A check returns an empty string on success; EXPECT lets the remaining files run after a
        // failure.
        EXPECT_EQ(GetParam().check(data.data(), data.size()), "") << entry.path();
    }
    // Without this count, a directory holding no regular files would pass unnoticed.
    EXPECT_GT(files, 0) << "empty corpus " << dir;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Corpus, ::testing::ValuesIn(corpora),
                         [](const ::testing::TestParamInfo<CorpusFile>& info) {
                             // GoogleTest accepts only unique names of letters, digits and
                             // underscores here.
                             return std::string(info.param.target);
                         });

}  // namespace
