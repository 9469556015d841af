#include "numerics/MemoryGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double unknown = std::numeric_limits<double>::infinity();

double pageSize() {
    const long size = sysconf(_SC_PAGE_SIZE);
    return size > 0 ? static_cast<double>(size) : 4096.0;
}

// The text of a small file of the system (/proc/self/statm, /proc/meminfo)
// in `buffer`, NUL-terminated; empty where it cannot be read. Read without
// taking memory: the refusal of a statement for memory names its limit
// through it when nothing more can be given.
void readSmallFile(const char* path, char* buffer, std::size_t size) {
    buffer[0] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::size_t length = 0;
    while (length + 1 < size) {
        const ssize_t got = ::read(fd, buffer + length, size - 1 - length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    buffer[length] = '\0';
    ::close(fd);
}

// Bytes of the process's address space (field 1 of statm) and of its data
// (field 6: data and stack), which its limits count.
void processSizes(double& addressSpace, double& data) {
    addressSpace = data = 0.0;
    char text[256];
    readSmallFile("/proc/self/statm", text, sizeof text);
    double size = 0, resident = 0, shared = 0, text_pages = 0, library = 0, dataPages = 0;
    if (std::sscanf(text, "%lf %lf %lf %lf %lf %lf", &size, &resident, &shared, &text_pages, &library,
                    &dataPages) == 6) {
        addressSpace = size * pageSize();
        data = dataPages * pageSize();
    }
}

double roomUnder(int resource, double used) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unknown;
    return std::max(0.0, static_cast<double>(limit.rlim_cur) - used);
}

// MemAvailable and SwapFree of /proc/meminfo.
double machineAvailable() {
    char text[8192];
    readSmallFile("/proc/meminfo", text, sizeof text);
    double sum = 0.0;
    int found = 0;
    for (const char* key : {"MemAvailable:", "SwapFree:"}) {
        const char* at = std::strstr(text, key);
        double kilobytes = 0.0;
        if (at != nullptr && std::sscanf(at + std::strlen(key), "%lf", &kilobytes) == 1) {
            sum += kilobytes * 1024.0;
            ++found;
        }
    }
    return found > 0 ? sum : unknown;
}

// The lines of a text file, none where it cannot be read.
std::vector<std::string> linesOf(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The room under the memory limit of the process's control group of version
// 2: memory.max less memory.current of its group.
double unifiedGroupRoom(const std::string& root, const std::vector<std::string>& groups) {
    std::string path;
    for (const std::string& line : groups)
        if (line.rfind("0::", 0) == 0) path = line.substr(3);
    if (path.empty()) return unknown;
    const std::string base = root + "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
    std::ifstream maximum(base + "/memory.max"), current(base + "/memory.current");
    std::string limit;
    double used = 0.0;
    if (!(maximum >> limit) || limit == "max" || !(current >> used)) return unknown;
    std::istringstream number(limit);
    double bytes = 0.0;
    if (!(number >> bytes)) return unknown;
    return std::max(0.0, bytes - used);
}

// The room under the limit of the memory controller of version 1: the
// group's hierarchical_memory_limit (the least of its own limit and its
// parents'; 2^62 or more is none) less the memory it holds that the kernel
// cannot take back (total_rss and total_shmem; its page cache is reclaimed
// before a process is ended), both from the group's memory.stat. The group
// is the process's path of the memory hierarchy below the hierarchy's mount
// (less the mount's own root), or the mount's root group where that path
// does not exist (a container sees its own group there).
double memoryControllerRoom(const std::string& root, const std::vector<std::string>& groups) {
    std::string path;
    bool found = false;
    for (const std::string& line : groups) {
        // hierarchy-ID:controllers:path
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        std::istringstream controllers(line.substr(first + 1, second - first - 1));
        std::string controller;
        while (std::getline(controllers, controller, ','))
            if (controller == "memory") {
                path = line.substr(second + 1);
                found = true;
            }
    }
    if (!found) return unknown;
    std::string mountPoint, mountRoot;
    for (const std::string& line : linesOf(root + "/proc/self/mountinfo")) {
        // id parent major:minor root mount-point options [optional ...] - type source super-options
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos) continue;
        std::istringstream head(line.substr(0, separator)), tail(line.substr(separator + 3));
        std::string id, parent, device, mountedRoot, point, type, source, options;
        if (!(head >> id >> parent >> device >> mountedRoot >> point) || !(tail >> type >> source >> options))
            continue;
        if (type != "cgroup") continue;
        std::istringstream super(options);
        std::string option;
        bool memory = false;
        while (std::getline(super, option, ',')) memory = memory || option == "memory";
        if (memory) {
            mountPoint = point;
            mountRoot = mountedRoot;
            break;
        }
    }
    if (mountPoint.empty()) return unknown;
    std::string below = path;
    if (mountRoot != "/" && below.rfind(mountRoot, 0) == 0) below = below.substr(mountRoot.size());
    std::string group = root + mountPoint + (below == "/" ? std::string() : below);
    if (!isDirectory(group)) group = root + mountPoint;
    double limit = -1.0, rss = 0.0, shmem = 0.0;
    for (const std::string& line : linesOf(group + "/memory.stat")) {
        std::istringstream entry(line);
        std::string key;
        double value = 0.0;
        if (!(entry >> key >> value)) continue;
        if (key == "hierarchical_memory_limit") limit = value;
        else if (key == "total_rss") rss = value;
        else if (key == "total_shmem") shmem = value;
    }
    if (limit < 0.0 || limit >= 4611686018427387904.0) return unknown;  // 2^62
    return std::max(0.0, limit - rss - shmem);
}

}  // namespace

namespace memory_guard {

double group_room(const std::string& root) {
    const std::vector<std::string> groups = linesOf(root + "/proc/self/cgroup");
    return std::min(unifiedGroupRoom(root, groups), memoryControllerRoom(root, groups));
}

double available() {
    double addressSpace = 0.0, data = 0.0;
    processSizes(addressSpace, data);
    return std::min({roomUnder(RLIMIT_AS, addressSpace), roomUnder(RLIMIT_DATA, data), machineAvailable(),
                     group_room()});
}

const char* shortage() {
    // Written into room of its own: the text must come out whole when the
    // statement it ends has left no memory at all.
    static char text[320];
    double addressSpace = 0.0, data = 0.0;
    processSizes(addressSpace, data);
    double group = unknown;
    try {
        group = group_room();
    } catch (const std::bad_alloc&) {
        // The control group's files could not be read for want of memory:
        // the limits of the process itself are named, where one binds.
    }
    const double underAddressSpace = roomUnder(RLIMIT_AS, addressSpace), underData = roomUnder(RLIMIT_DATA, data),
                 machine = machineAvailable();
    const double least = std::min({underAddressSpace, underData, machine, group});
    const auto limitOf = [](int resource) {
        rlimit limit{};
        getrlimit(resource, &limit);
        return static_cast<unsigned long long>(limit.rlim_cur) / 1024ULL;
    };
    const char* const remedy = "; raise the limit, or give the statement less to do";
    if (least == unknown || least == machine)
        std::snprintf(text, sizeof text, "the machine can give");
    else if (least == underAddressSpace)
        std::snprintf(text, sizeof text, "the address-space limit of this run allows (ulimit -v: %llu KiB)%s",
                      limitOf(RLIMIT_AS), remedy);
    else if (least == underData)
        std::snprintf(text, sizeof text, "the data limit of this run allows (ulimit -d: %llu KiB)%s",
                      limitOf(RLIMIT_DATA), remedy);
    else
        std::snprintf(text, sizeof text, "the memory limit of this run's control group allows (memory.max)%s", remedy);
    return text;
}

namespace {
int refusals = 0;
}  // namespace

void note_refusal() { ++refusals; }
int refusal_count() { return refusals; }

void require(double bytes) {
    if (!(bytes <= available())) throw std::bad_alloc();
}

namespace {
char* reserve = nullptr;
bool reserveTaken = false;
constexpr std::size_t reserveBytes = std::size_t{32} << 20;
// What must stay free beside the room for it to be taken: under a limit
// that leaves less, the room would take what even a small run needs, and a
// run that fits under the limit without it would fail (under a limit a
// little higher than one it runs under), so the run goes without it, as
// under a limit that leaves no room at all. Kept small: below it, a run
// that does run out of memory has no room to end in.
constexpr double headroomBytes = double(std::size_t{8} << 20);
}  // namespace

void hold_reserve() {
    if (reserveTaken) return;
    reserveTaken = true;
    if (!(available() >= double(reserveBytes) + headroomBytes)) return;
    reserve = new (std::nothrow) char[reserveBytes];
}

void release_reserve() {
    delete[] reserve;
    reserve = nullptr;
}

}  // namespace memory_guard
