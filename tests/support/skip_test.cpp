#include "support/skip.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

void cannot_run_here() {
    C3_SKIP("no such device");
}

// The environment's CI for the life of the object.
class CiIs {
  public:
    explicit CiIs(const char* value) {
        if (const char* was = std::getenv("CI")) {
            was_ = was;
        }
        value != nullptr ? setenv("CI", value, 1) : unsetenv("CI");
    }
    ~CiIs() { was_ ? setenv("CI", was_->c_str(), 1) : unsetenv("CI"); }
    CiIs(const CiIs&) = delete;
    CiIs& operator=(const CiIs&) = delete;

  private:
    std::optional<std::string> was_;
};

}  // namespace

// In CI a test that cannot run fails, saying why; only CI=true is CI.
TEST(Skip, FailsInCi) {
    const CiIs ci("true");
    EXPECT_TRUE(running_in_ci());
    EXPECT_FATAL_FAILURE(cannot_run_here(),
                         "CI=true, where no test may be skipped: no such device");
    for (const char* other : {"", "false", "1", "TRUE"}) {
        const CiIs not_ci(other);
        EXPECT_FALSE(running_in_ci()) << other;
    }
    const CiIs unset(nullptr);
    EXPECT_FALSE(running_in_ci());
}
