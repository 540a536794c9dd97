#pragma once

// A test program whose tests make and read undo archives (or run tavrik-batch, which does)
// points the user's data folder into a temporary folder for the whole run, so no test reads or
// makes the real undo key. Register it once per program:
//   const auto* const registered = ::testing::AddGlobalTestEnvironment(new test::TestKeyFolder);

#include <gtest/gtest.h>

#include <memory>

#include "TestFiles.h"

namespace tavrik::test {

class TestKeyFolder : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<TempDir>();
        env_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", *folder_ / "data");
    }
    void TearDown() override {
        env_.reset();
        folder_.reset();
    }

private:
    std::unique_ptr<TempDir> folder_;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace tavrik::test
