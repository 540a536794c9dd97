// Every test of this program makes and reads archives with a key of its own: the user's data
// folder points into a temporary folder for the whole run, so no test reads or makes the real
// key.
#include <gtest/gtest.h>

#include <memory>

#include "TestFiles.h"

namespace tavrik {
namespace {

class TestKeyFolder : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<test::TempDir>();
        env_ = std::make_unique<test::ScopedEnv>("XDG_DATA_HOME", *folder_ / "data");
    }
    void TearDown() override {
        env_.reset();
        folder_.reset();
    }

private:
    std::unique_ptr<test::TempDir> folder_;
    std::unique_ptr<test::ScopedEnv> env_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TestKeyFolder);

}  // namespace
}  // namespace tavrik
