#include "numerics/MemoryGuard.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr double unknown = std::numeric_limits<double>::infinity();

double pageSize() {
    const long size = sysconf(_SC_PAGE_SIZE);
    return size > 0 ? static_cast<double>(size) : 4096.0;
}

// Bytes of the process's address space (field 1 of statm) and of its data
// (field 6: data and stack), which its limits count.
void processSizes(double& addressSpace, double& data) {
    addressSpace = data = 0.0;
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0, shared = 0, text = 0, library = 0, dataPages = 0;
    if (statm >> size >> resident >> shared >> text >> library >> dataPages) {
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
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kilobytes = 0.0, sum = 0.0;
    int found = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:" || key == "SwapFree:") {
            sum += kilobytes * 1024.0;
            ++found;
        }
    }
    return found > 0 ? sum : unknown;
}

// The room under the memory limit of the process's control group (version 2).
double groupRoom() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(groups, line))
        if (line.rfind("0::", 0) == 0) path = line.substr(3);
    if (path.empty()) return unknown;
    const std::string base = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
    std::ifstream maximum(base + "/memory.max"), current(base + "/memory.current");
    std::string limit;
    double used = 0.0;
    if (!(maximum >> limit) || limit == "max" || !(current >> used)) return unknown;
    std::istringstream number(limit);
    double bytes = 0.0;
    if (!(number >> bytes)) return unknown;
    return std::max(0.0, bytes - used);
}

}  // namespace

namespace memory_guard {

double available() {
    double addressSpace = 0.0, data = 0.0;
    processSizes(addressSpace, data);
    return std::min({roomUnder(RLIMIT_AS, addressSpace), roomUnder(RLIMIT_DATA, data), machineAvailable(),
                     groupRoom()});
}

void require(double bytes) {
    if (!(bytes <= available())) throw std::bad_alloc();
}

namespace {
char* reserve = nullptr;
bool reserveTaken = false;
constexpr std::size_t reserveBytes = std::size_t{32} << 20;
}  // namespace

void hold_reserve() {
    if (reserveTaken) return;
    reserveTaken = true;
    reserve = new (std::nothrow) char[reserveBytes];
}

void release_reserve() {
    delete[] reserve;
    reserve = nullptr;
}

}  // namespace memory_guard
