// The memory cgroups' room, on trees of cgroup folders made in a temporary
// folder: which folders count (from the text of mountinfo and of the
// process's cgroup list, version 1 and version 2, nested, a container's view
// of part of a hierarchy), and the room they leave (the tightest level wins;
// "max", version 1's "no limit" figure and missing files set no limit).
// Against a real cgroup, tests/memory/cgroupLimitTest.sh runs the tools.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "memory/cgroupMemory.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t mib = 1 << 20;
constexpr std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();
// What version 1 shows for a cgroup without a limit (on 4 KiB pages).
const std::string v1Unlimited = "9223372036854771712";

// A scratch folder for one test, removed with it.
struct TempTree {
    fs::path root;
    TempTree()
    {
        std::string pattern = (fs::temp_directory_path() / "zorvel-cgroup.XXXXXX").string();
        root = mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    }
    ~TempTree()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Writes the files (path relative to root -> contents), folders made.
    void write(const std::map<std::string, std::string>& files) const
    {
        for (const auto& [path, text] : files) {
            fs::create_directories((root / path).parent_path());
            std::ofstream(root / path) << text;
        }
    }
};

// mountinfo lines for a version 1 memory hierarchy, a version 1 hierarchy of
// another controller and the unified hierarchy, mounted in the tree.
std::string mountInfo(const TempTree& tree, const std::string& v1Root = "/",
                      const std::string& v2Root = "/")
{
    const std::string at = tree.root.string();
    return "31 22 0:28 / " + at + " rw,relatime - tmpfs tmpfs rw,mode=755\n"
           "32 31 0:29 / " + at + "/cpu rw,relatime - cgroup cgroup rw,cpu\n"
           "35 31 0:32 " + v1Root + " " + at + "/memory rw,relatime shared:7 - cgroup cgroup rw,memory\n"
           "41 31 0:38 " + v2Root + " " + at + "/unified rw,relatime - cgroup2 cgroup2 rw,nsdelegate\n";
}

std::vector<std::string> paths(const std::vector<CgroupFolder>& folders, const TempTree& tree)
{
    std::vector<std::string> out;
    for (const CgroupFolder& folder : folders)
        out.push_back((folder.unified ? "v2 " : "v1 ") +
                      folder.path.substr(std::min(folder.path.size(), tree.root.string().size())));
    return out;
}

}  // namespace

TEST(CgroupMemory, TheFoldersAreTheProcessCgroupAndEveryOneAboveItThatAMountShows)
{
    TempTree tree;
    ASSERT_FALSE(tree.root.empty());
    const struct {
        const char* what;
        std::string mounts;
        std::string own;
        std::vector<std::string> expected;
    } cases[] = {
        {"version 1 and 2, nested", mountInfo(tree),
         "9:name=systemd:/\n4:memory:/jobs/one\n2:cpuacct:/\n0::/user.slice/session-3.scope\n",
         {"v2 /unified/user.slice/session-3.scope", "v2 /unified/user.slice", "v2 /unified",
          "v1 /memory/jobs/one", "v1 /memory/jobs", "v1 /memory"}},
        {"the memory controller listed with others", mountInfo(tree),
         "4:cpu,memory,blkio:/a\n", {"v1 /memory/a", "v1 /memory"}},
        {"at the root of both", mountInfo(tree), "4:memory:/\n0::/\n",
         {"v2 /unified", "v1 /memory"}},
        // A container sees its own cgroup as the root of the mount.
        {"a container's view", mountInfo(tree, "/docker/c1", "/docker/c1"),
         "4:memory:/docker/c1/job\n0::/docker/c1\n",
         {"v2 /unified", "v1 /memory/job", "v1 /memory"}},
        {"a cgroup the mount does not show", mountInfo(tree, "/docker/c1", "/docker/c1"),
         "4:memory:/docker/c2\n0::/docker/c10\n", {}},
        {"no memory hierarchy mounted",
         "32 31 0:29 / " + tree.root.string() + "/cpu rw - cgroup cgroup rw,cpu\n",
         "4:memory:/a\n0::/b\n", {}},
        {"nothing readable", "", "", {}},
        {"a mount point with a space",
         "41 31 0:38 / " + tree.root.string() + "/with\\040space rw - cgroup2 cgroup2 rw\n", "0::/s\n",
         {"v2 /with space/s", "v2 /with space"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(paths(memoryCgroupFolders(c.mounts, c.own), tree), c.expected);
    }
}

TEST(CgroupMemory, TheRoomIsTheTightestLimitLessUsageOfAnyLevel)
{
    const struct {
        const char* what;
        std::map<std::string, std::string> files;  // below the tree's root
        std::int64_t expected;
    } cases[] = {
        {"version 1: the parent is tighter",
         {{"memory/memory.limit_in_bytes", v1Unlimited}, {"memory/memory.usage_in_bytes", "900000000\n"},
          {"memory/jobs/memory.limit_in_bytes", "314572800\n"}, {"memory/jobs/memory.usage_in_bytes", "104857600\n"},
          {"memory/jobs/one/memory.limit_in_bytes", "1073741824\n"}, {"memory/jobs/one/memory.usage_in_bytes", "52428800\n"}},
         200 * mib},
        {"version 1: the process's own cgroup is tighter",
         {{"memory/jobs/memory.limit_in_bytes", "1073741824\n"}, {"memory/jobs/memory.usage_in_bytes", "104857600\n"},
          {"memory/jobs/one/memory.limit_in_bytes", "314572800\n"}, {"memory/jobs/one/memory.usage_in_bytes", "52428800\n"}},
         250 * mib},
        {"version 2 limit, version 1 unlimited",
         {{"unified/app/memory.max", "524288000\n"}, {"unified/app/memory.current", "104857600\n"},
          {"memory/jobs/one/memory.limit_in_bytes", v1Unlimited}, {"memory/jobs/one/memory.usage_in_bytes", "1\n"}},
         400 * mib},
        {"both set: the tighter wins",
         {{"unified/app/memory.max", "524288000\n"}, {"unified/app/memory.current", "104857600\n"},
          {"memory/jobs/memory.limit_in_bytes", "209715200\n"}, {"memory/jobs/memory.usage_in_bytes", "104857600\n"}},
         100 * mib},
        {"version 2 \"max\" everywhere",
         {{"unified/app/memory.max", "max\n"}, {"unified/app/memory.current", "104857600\n"}},
         noLimit},
        {"usage above the limit: no room, not less",
         {{"unified/app/memory.max", "104857600\n"}, {"unified/app/memory.current", "104861696\n"}},
         0},
        {"a limit without its usage file: no limit from there",
         {{"unified/app/memory.max", "104857600\n"}},
         noLimit},
        {"no files at all", {}, noLimit},
        {"unreadable figures",
         {{"unified/app/memory.max", "lots\n"}, {"unified/app/memory.current", "1\n"},
          {"memory/jobs/memory.limit_in_bytes", "99999999999999999999999\n"}, {"memory/jobs/memory.usage_in_bytes", "1\n"}},
         noLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        ASSERT_FALSE(tree.root.empty());
        tree.write(c.files);
        const std::vector<CgroupFolder> folders =
            memoryCgroupFolders(mountInfo(tree), "4:memory:/jobs/one\n0::/app\n");
        ASSERT_EQ(folders.size(), 5u);
        CgroupMemoryFiles files = openCgroupMemoryFiles(folders);
        EXPECT_EQ(cgroupMemoryRoom(files), c.expected);
        closeCgroupMemoryFiles(files);
    }
}

// Opened once, read at every call: a usage that grows shrinks the room at
// once, and a limit lifted is gone.
TEST(CgroupMemory, TheFiguresAreReadAnewAtEveryCall)
{
    TempTree tree;
    ASSERT_FALSE(tree.root.empty());
    tree.write({{"unified/app/memory.max", "314572800\n"}, {"unified/app/memory.current", "104857600\n"}});
    CgroupMemoryFiles files = openCgroupMemoryFiles(memoryCgroupFolders(mountInfo(tree), "0::/app\n"));
    EXPECT_EQ(cgroupMemoryRoom(files), 200 * mib);
    tree.write({{"unified/app/memory.current", "209715200\n"}});
    EXPECT_EQ(cgroupMemoryRoom(files), 100 * mib);
    tree.write({{"unified/app/memory.max", "max\n"}});
    EXPECT_EQ(cgroupMemoryRoom(files), noLimit);
    closeCgroupMemoryFiles(files);
}
