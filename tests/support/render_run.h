// The render tool's tests: a scratch folder of the test's own, the tool run
// in it as a user runs it, from that folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child.h"

class RenderRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = child::temp_dir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // cubic3d-render with args, in dir.
    child::Result run(const std::vector<std::string>& args) {
        child::Launch launch;
        launch.argv = {C3_RENDERBIN};
        launch.argv.insert(launch.argv.end(), args.begin(), args.end());
        launch.dir = dir;
        launch.seconds = 120;
        return child::run(launch, dir);
    }

    // The names in dir (or in its folder in), sorted.
    std::vector<std::string> names(const std::string& in = "") const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/" + in)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
};
