#include "platform/RenameDurability.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestFiles.h"
#include "platform/SafeFile.h"
#include "platform/SafeFileWriter.h"

namespace tavrik {
namespace {

TEST(RenameDurabilityTest, OnlyFileSystemsThatOrderTheDataOfAReplacingRenameAreTrusted) {
    struct Case {
        const char* type;
        const char* options;
        bool keeps;
    };
    const Case cases[] = {
        {"ext4", "rw,errors=remount-ro", true},
        {"ext4", "rw,discard,data=ordered", true},
        {"ext4", "rw,data=journal", true},
        {"ext3", "rw", true},
        {"ext4", "rw,noauto_da_alloc", false},
        {"ext4", "rw,data=writeback,errors=remount-ro", false},
        {"ext4", "rw,noauto_da_alloc_x", true},  // an option is matched whole
        {"ext2", "rw", false},
        {"xfs", "rw,attr2,inode64", false},
        {"btrfs", "rw,space_cache=v2", true},
        {"nfs4", "rw,vers=4.2", false},
        {"overlay", "rw,lowerdir=/a", false},
        {"tmpfs", "rw,size=100k", true},
        {"", "", false},  // not in the mount table
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplacingRenameKeepsData(c.type, c.options), c.keeps)
            << c.type << " " << c.options;
    }
}

// A writer that syncs before its rename (as on XFS) and one staged and synced ahead both
// replace the file as usual; a new file is written without a sync.
TEST(RenameDurabilityTest, SyncedWritersReplaceTheFileAsUsual) {
    test::TempDir dir;
    const std::string path = dir / "page.html";
    test::WriteFile(path, "old");
    ForceSyncBeforeRename(true);
    WriteFileSafely(path, "new");
    EXPECT_EQ(test::ReadFile(path), "new");
    StagedContent staged(path, "newer", /*durable=*/true);
    EXPECT_EQ(test::ReadFile(path), "new");
    staged.Commit();
    EXPECT_EQ(test::ReadFile(path), "newer");
    WriteFileSafely(dir / "fresh.html", "made");
    EXPECT_EQ(test::ReadFile(dir / "fresh.html"), "made");
    ForceSyncBeforeRename(std::nullopt);
}

}  // namespace
}  // namespace tavrik
