// A new file taking over an old one's attributes: owner, group, mode,
// extended attributes and access control list come over whole; a list the
// new file got from its folder's default goes when the old file had none;
// what cannot be given is named with the system's reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fileAttributes.h"

namespace {

constexpr uid_t nobody = 65534;
constexpr const char* accessList = "system.posix_acl_access";

struct ScratchDir {
    std::string path;
    ScratchDir()
    {
        char pattern[] = "/tmp/zorvel-file-attributes.XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// The raw value of an extended attribute; "(none)" when the file has none.
std::string attribute(const std::string& path, const char* name)
{
    char value[512];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

bool run(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

int newFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

TEST(FileAttributes, OwnerGroupModeAndEveryExtendedAttributeComeOver)
{
    ScratchDir dir;
    const std::string old = dir / "old";
    close(newFile(old));
    if (setxattr(old.c_str(), "user.origin", "earlier run", 11, 0) != 0)
        GTEST_SKIP() << "the file system here keeps no user attributes";
    if (!run("setfacl -m u:nobody:rw '" + old + "'"))
        GTEST_SKIP() << "no setfacl (Debian package acl), or no access control lists here";
    // Mode last: with the list on, the group bits are its mask.
    chmod(old.c_str(), 02751);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(old.c_str(), nobody, nobody), 0);
    }
    struct stat before {};
    stat(old.c_str(), &before);

    const int fd = newFile(dir / "new");
    std::string what;
    int reason = 0;
    ASSERT_TRUE(copyFileAttributes(old, fd, what, reason)) << what << ": " << std::strerror(reason);
    close(fd);

    struct stat after {};
    stat((dir / "new").c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(attribute(dir / "new", "user.origin"), "earlier run");
    EXPECT_NE(attribute(old, accessList), "(none)");
    EXPECT_EQ(attribute(dir / "new", accessList), attribute(old, accessList));
}

TEST(FileAttributes, AListFromTheFoldersDefaultGoesWhenTheOldFileHadNone)
{
    ScratchDir dir;
    const std::string old = dir / "old";
    close(newFile(old));
    chmod(old.c_str(), 0644);
    // Files made from now on get an access list of their own.
    if (!run("setfacl -d -m u:nobody:rwx '" + dir.path + "'"))
        GTEST_SKIP() << "no setfacl (Debian package acl), or no access control lists here";
    const int fd = newFile(dir / "new");
    ASSERT_NE(attribute(dir / "new", accessList), "(none)") << "the folder's default was not applied";

    std::string what;
    int reason = 0;
    ASSERT_TRUE(copyFileAttributes(old, fd, what, reason)) << what << ": " << std::strerror(reason);
    close(fd);
    EXPECT_EQ(attribute(dir / "new", accessList), "(none)");
    struct stat after {};
    stat((dir / "new").c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0644u);
}

TEST(FileAttributes, AnOwnerThisUserMayNotGiveIsNamed)
{
    // The old file is root's; the new one is made, and given away, by an
    // unprivileged user (root itself may give any owner).
    ScratchDir dir;
    const std::string old = dir / "old";
    close(newFile(old));
    chmod(old.c_str(), 0644);
    chmod(dir.path.c_str(), 0777);
    struct stat status {};
    stat(old.c_str(), &status);
    if (geteuid() != 0 && status.st_uid == geteuid())
        GTEST_SKIP() << "needs root, to run the copy as another user";
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(5);
        const int fd = newFile(dir / "new");
        std::string what;
        int reason = 0;
        const bool copied = copyFileAttributes(old, fd, what, reason);
        _exit(!copied && what == "its owner" && reason == EPERM ? 0 : 2);
    }
    int wait = -1;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), 0);
}

}  // namespace
