// Which mount holds a folder, and the one kind that loses a class's files.
#include "engine/base/Mounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTable = "/dev/sda1 / ext4 rw,relatime 0 0\n"
                                    "proc /proc proc rw,nosuid 0 0\n"
                                    "//server/class /mnt/school cifs rw,vers=3.0 0 0\n"
                                    "pupils@server:/class /mnt/schoolbook fuse.sshfs rw 0 0\n"
                                    "school: /mnt/school/cloud fuse.rclone rw,nosuid 0 0\n"
                                    "tmpfs /mnt/old tmpfs rw 0 0\n"
                                    "school: /mnt/old fuse.rclone rw 0 0\n"
                                    "school: /media/先生/二年\\040一組 fuse.rclone rw 0 0\n"
                                    "broken line\n";

TEST(MountsTest, TheLongestMountPointByWholeNamesHoldsThePath)
{
    struct Case {
        const char* path;
        const char* point;
        const char* type;
    };
    const Case cases[] = {
        { "/home/先生/クラス", "/", "ext4" },
        { "/mnt/school", "/mnt/school", "cifs" },
        { "/mnt/school/二年一組", "/mnt/school", "cifs" },
        { "/mnt/schoolbook/二年一組", "/mnt/schoolbook", "fuse.sshfs" }, // not /mnt/school
        { "/mnt/school/cloud/二年一組", "/mnt/school/cloud", "fuse.rclone" },
        { "/mnt/school/cloudy", "/mnt/school", "cifs" },
        { "/mnt/old/二年一組", "/mnt/old", "fuse.rclone" }, // the later mount hides the earlier
        { "/media/先生/二年 一組/名簿", "/media/先生/二年 一組", "fuse.rclone" },
        { "/proc/self", "/proc", "proc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto mount = MountOf(c.path, kTable);
        ASSERT_TRUE(mount);
        EXPECT_EQ(mount->point, c.point);
        EXPECT_EQ(mount->type, c.type);
    }
    EXPECT_FALSE(MountOf("relative/path", kTable));
    EXPECT_FALSE(MountOf("/anything", ""));
}

// The folder as the system reaches it: through a link, and a class folder not made yet by the
// folder above it; only rclone's mount is warned of.
TEST(MountsTest, OnlyAFolderOnRcloneMountIsWarnedOfAsTheSystemResolvesIt)
{
    TempDir dir;
    const std::string real = fs::canonical(dir.Path()).string();
    fs::create_directories(dir.File("cloud/二年一組"));
    fs::create_directories(dir.File("smb"));
    fs::create_directory_symlink(dir.File("cloud"), dir.File("link"));
    const std::string table = "/dev/sda1 / ext4 rw 0 0\nschool: " + real + "/cloud fuse.rclone rw 0 0\n//s/c " + real
        + "/smb cifs rw 0 0\n";
    struct Case {
        std::string folder;
        bool warned;
    };
    const Case cases[] = {
        { dir.File("cloud/二年一組"), true },
        { dir.File("link/二年一組/"), true },
        { dir.File("link/まだない/もっとない"), true },
        { dir.File("smb/二年一組"), false },
        { dir.File("cloudy"), false },
        { "/", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto losing = MountThatLosesFiles(c.folder, table);
        ASSERT_EQ(losing.has_value(), c.warned);
        if (losing) {
            EXPECT_EQ(losing->mount.point, real + "/cloud");
            EXPECT_NE(losing->warning.find("sshfs"), std::string::npos) << "says what to use instead";
        }
    }
    // The machine's own table: the test's folder is on no rclone mount.
    EXPECT_FALSE(MountThatLosesFiles(dir.Path()));
}

} // namespace
