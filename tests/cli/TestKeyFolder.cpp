// Every test of this program makes and reads archives with a key of its own (see
// TestKeyFolder.h): no test reads or makes the real key.
#include "TestKeyFolder.h"

namespace {
const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new tavrik::test::TestKeyFolder);
}  // namespace
