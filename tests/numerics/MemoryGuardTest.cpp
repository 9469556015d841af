#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "numerics/MemoryGuard.h"
#include "NoMemoryLeft.h"

// Work sized before it is allocated: what the machine cannot give is refused
// as an allocation that fails, before anything is taken.
TEST(MemoryGuard, WorkBeyondWhatCanBeGivenIsRefusedAsAFailedAllocation) {
    // No machine gives 1e30 bytes, limit or none.
    EXPECT_THROW(memory_guard::require(1e30), std::bad_alloc);
    EXPECT_NO_THROW(memory_guard::require(1e6));
    // Under a limit of 512 MB above what the process takes now, a gigabyte
    // is refused whatever memory the machine has, and 16 MB is not.
    AddressSpaceLimit limit(512e6);
    ASSERT_TRUE(limit.ok);
    EXPECT_LE(memory_guard::available(), 512e6 + 16e6);
    EXPECT_THROW(memory_guard::require(1e9), std::bad_alloc);
    EXPECT_NO_THROW(memory_guard::require(16e6));
}


// The limit that a statement refused for memory ran into is named in full
// when not a byte more can be given: its words are found and written in
// room of their own. (In a process of its own: the C library's heap, once
// refused more room, grows otherwise for the rest of the process.)
TEST(MemoryGuard, TheLimitIsNamedWhenNoMemoryIsLeftAtAll) {
    if (underAddressSanitizer) GTEST_SKIP() << noAddressLimitUnderSanitizer;
    EXPECT_EXIT(
        {
            new AddressSpaceLimit(0.0);
            new EveryBlockTaken;
            const char* named = memory_guard::shortage();
            const bool nothingLeft = std::malloc(sizeof(void*)) == nullptr;
            const ssize_t written = ::write(STDERR_FILENO, named, std::strlen(named));
            std::_Exit(nothingLeft && written > 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0),
        "the address-space limit of this run allows \\(ulimit -v: [1-9][0-9]+ KiB\\); raise the limit, or give "
        "the statement less to do");
}

namespace {

// A folder laid out as the system's /proc/self and /sys/fs/cgroup are, with
// the files a case gives (path below the folder, content).
class SystemFiles {
public:
    explicit SystemFiles(const std::vector<std::pair<std::string, std::string>>& files) {
        char pattern[] = "/tmp/vesk_cgroup_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) return;
        root = made;
        for (const auto& [path, content] : files) {
            std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
            std::ofstream(root + path) << content;
        }
    }
    ~SystemFiles() {
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    SystemFiles(const SystemFiles&) = delete;
    SystemFiles& operator=(const SystemFiles&) = delete;
    std::string root;
};

const std::string hybridMounts =
    "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n"
    "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

std::string memoryStat(double limit, double rss, double shmem, double cache) {
    std::ostringstream s;
    s.precision(17);
    s << "cache " << cache << "\nrss " << rss << "\nhierarchical_memory_limit " << limit
      << "\nhierarchical_memsw_limit " << limit << "\ntotal_cache " << cache << "\ntotal_rss " << rss
      << "\ntotal_shmem " << shmem << "\ntotal_inactive_file " << cache / 2 << "\n";
    return s.str();
}

}  // namespace

// The room under a control group's memory limit, read from files laid out
// as the system's: the memory controller of version 1 through the
// hierarchical limit of the group's memory.stat (a parent's limit counts
// there), less the memory the kernel cannot take back; version 2 through
// memory.max and memory.current; the least of both; none where no limit is
// set or no controller is known.
TEST(MemoryGuard, TheControlGroupsLimitIsReadFromEitherVersion) {
    const double GiB = 1024.0 * 1024.0 * 1024.0, MiB = 1024.0 * 1024.0;
    const double none = std::numeric_limits<double>::infinity();
    const std::string group = "/process_api/run1";
    const std::string memory = "/sys/fs/cgroup/memory";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        double room;
    } cases[] = {
        {"v1: a limit of 1 GiB, 100 MiB of anonymous memory and 4 MiB shared, the page cache not counted",
         {{"/proc/self/cgroup", "4:memory:" + group + "\n3:cpu:/\n0::/\n"},
          {"/proc/self/mountinfo", hybridMounts},
          {memory + group + "/memory.stat", memoryStat(GiB, 100 * MiB, 4 * MiB, 900 * MiB)}},
         GiB - 104 * MiB},
        {"v1: no limit (the kernel's largest count of pages)",
         {{"/proc/self/cgroup", "4:memory:" + group + "\n"},
          {"/proc/self/mountinfo", hybridMounts},
          {memory + group + "/memory.stat", memoryStat(9223372036854771712.0, 100 * MiB, 0, 0)}},
         none},
        {"v1: the group's path is not there (a container): the mount's root group",
         {{"/proc/self/cgroup", "4:memory:/docker/abc\n"},
          {"/proc/self/mountinfo", hybridMounts},
          {memory + "/memory.stat", memoryStat(2 * GiB, 512 * MiB, 0, 0)}},
         1.5 * GiB},
        {"v1: a mount of the group itself: the path below the mount's root",
         {{"/proc/self/cgroup", "9:cpuacct,memory:/docker/abc/job\n"},
          {"/proc/self/mountinfo", "50 36 0:36 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
          {memory + "/memory.stat", memoryStat(8 * GiB, 0, 0, 0)},
          {memory + "/job/memory.stat", memoryStat(GiB, 24 * MiB, 0, 0)}},
         GiB - 24 * MiB},
        {"v2: memory.max less memory.current",
         {{"/proc/self/cgroup", "0::/job\n"},
          {"/proc/self/mountinfo", "30 1 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
          {"/sys/fs/cgroup/job/memory.max", "2147483648\n"},
          {"/sys/fs/cgroup/job/memory.current", "536870912\n"}},
         1.5 * GiB},
        {"v2: max", {{"/proc/self/cgroup", "0::/job\n"}, {"/sys/fs/cgroup/job/memory.max", "max\n"},
                     {"/sys/fs/cgroup/job/memory.current", "536870912\n"}},
         none},
        {"both: the least",
         {{"/proc/self/cgroup", "4:memory:" + group + "\n0::/job\n"},
          {"/proc/self/mountinfo", hybridMounts},
          {memory + group + "/memory.stat", memoryStat(GiB, 0, 0, 0)},
          {"/sys/fs/cgroup/job/memory.max", "4294967296\n"},
          {"/sys/fs/cgroup/job/memory.current", "0\n"}},
         GiB},
        {"no memory controller", {{"/proc/self/cgroup", "3:cpu:/\n"}, {"/proc/self/mountinfo", hybridMounts}}, none},
        {"no memory controller mounted",
         {{"/proc/self/cgroup", "4:memory:" + group + "\n"},
          {"/proc/self/mountinfo", "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"},
          {memory + group + "/memory.stat", memoryStat(GiB, 0, 0, 0)}},
         none},
    };
    for (const Case& c : cases) {
        SystemFiles files(c.files);
        ASSERT_FALSE(files.root.empty());
        EXPECT_EQ(memory_guard::group_room(files.root), c.room) << c.what;
    }
}
