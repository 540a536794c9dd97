#include "platform/CommittedWrites.h"

#include <gtest/gtest.h>

#include <optional>

#include "TestFiles.h"
#include "platform/SafeFile.h"

namespace tavrik {
namespace {

// Within a run, each kFlushAheadBytes committed start a flush of the file system before the
// run ends; outside a run, or below that, nothing is flushed ahead. Either way the closing
// sync is owed, once.
TEST(CommittedWritesTest, ARunFlushesAheadEachTimeEnoughWasCommitted) {
    constexpr size_t kMiB = 1 << 20;
    struct Case {
        const char* name;
        bool inRun;
        int files;
        bool flushesAhead;
    };
    const Case cases[] = {
        {"outside a run", false, 20, false},
        {"a run below the amount", true, 6, false},
        {"a run over twice the amount", true, 20, true},
    };
    static_assert(FlushAhead::kFlushAheadBytes == 8 * kMiB, "the cases count on 8 MiB");
    const std::string content(kMiB, 'x');
    for (const Case& c : cases) {
        SyncCommittedWrites();
        test::TempDir dir;
        const uint64_t before = FlushesAheadDone();
        {
            std::optional<FlushAhead> run;
            if (c.inRun) run.emplace();
            for (int i = 0; i < c.files; ++i) {
                const std::string path = dir / ("page" + std::to_string(i) + ".html");
                test::WriteFile(path, "old");
                WriteFileSafely(path, content);
            }
        }
        EXPECT_EQ(FlushesAheadDone() > before, c.flushesAhead) << c.name;
        EXPECT_TRUE(CommittedWritesOwedASync()) << c.name;
        SyncCommittedWrites();
        EXPECT_FALSE(CommittedWritesOwedASync()) << c.name;
    }
}

// A second run after the first starts its own flushing again: the first one's thread ended.
TEST(CommittedWritesTest, EveryRunFlushesAheadAgain) {
    test::TempDir dir;
    const std::string content(FlushAhead::kFlushAheadBytes, 'x');
    for (int run = 0; run < 3; ++run) {
        const uint64_t before = FlushesAheadDone();
        {
            FlushAhead scope;
            WriteFileSafely(dir / "picture.png", content);
        }
        EXPECT_EQ(FlushesAheadDone(), before + 1) << "run " << run;
    }
    SyncCommittedWrites();
}

}  // namespace
}  // namespace tavrik
