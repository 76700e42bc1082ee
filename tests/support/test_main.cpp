// The main of every test program: GoogleTest's own, but with death tests in
// the thread-safe style throughout. A death test's child is forked; the
// renderer's worker threads, started by any test before, are not forked
// with it, and a child that ends the program would wait for them forever.
// In that style the child runs the test program afresh, up to the one test.
// (The command line may still ask for another style.)
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
