#include "numerics/ThreadRoom.h"

#include "numerics/UserEnvironment.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace parallel {
namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t blasBuffer = blasBufferBytes;
// The address space the C library reserves for the heap arena of a thread
// that allocates (64 MiB on 64-bit systems); reserved, not written, so that
// it counts in the address space and not in the data.
constexpr std::uint64_t heapArena = 64 * MiB;
// What the program maps after the measure, before its first statement: the
// C++ and HDF5 libraries' own start, the console's and the run log's
// buffers, the first pages of a small model (5 MiB measured on the examples
// static_brick and transient_brick, beyond what the process held at the
// measure).
constexpr std::uint64_t startUp = 8 * MiB;

// Measured once; plain data, so that the measure taken before the C++ run
// time starts is not overwritten by its start.
bool measured = false;
ThreadRoom measure{nullptr, nullptr, 0, 0, 0, 0, 0, 0};

std::uint64_t softLimit(int resource) {
    rlimit l{};
    if (getrlimit(resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<std::uint64_t>(l.rlim_cur);
}

// The default stack of a new thread (the stack-size limit, or the C
// library's own size where that limit is unlimited).
std::uint64_t threadStack() {
    pthread_attr_t attr;
    std::size_t size = 0;
    if (pthread_getattr_default_np(&attr) == 0) {
        (void)pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size > 0 ? size : 8 * MiB;
}

// The address space and the data (with the stack) of the process, in bytes,
// from /proc/self/statm; read with plain system calls.
bool inUseNow(std::uint64_t& addressSpace, std::uint64_t& data) {
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[256];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    unsigned long long field[6] = {0, 0, 0, 0, 0, 0};
    if (std::sscanf(text, "%llu %llu %llu %llu %llu %llu", &field[0], &field[1], &field[2], &field[3], &field[4],
                    &field[5]) != 6)
        return false;
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    addressSpace = field[0] * page;
    data = field[5] * page;
    return true;
}

// A count that reads, else 0.
int countIn(const char* value) {
    int n = 0;
    return readThreadCount(value, n) == CountReading::taken ? n : 0;
}

int cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

void takeMeasure() {
    measured = true;
    const std::uint64_t addressLimit = softLimit(RLIMIT_AS);
    const std::uint64_t dataLimit = softLimit(RLIMIT_DATA);
    if (addressLimit == 0 && dataLimit == 0) return;
    std::uint64_t addressInUse = 0, dataInUse = 0;
    if (!inUseNow(addressInUse, dataInUse)) return;
    const std::uint64_t stack = threadStack();
    // The program's own thread has its stack and the main heap already; it
    // takes the BLAS's buffer, and what the rest of start-up maps.
    const std::uint64_t addressPerThread = blasBuffer + 2 * stack + heapArena;
    const std::uint64_t dataPerThread = blasBuffer + 2 * stack;
    if (addressLimit > 0) {
        const std::uint64_t beside = besideThreads(addressLimit);
        measure = {"address-space", "ulimit -v", addressLimit, addressInUse, blasBuffer + startUp, addressPerThread,
                   beside, threadsThatFit(addressLimit, addressInUse, blasBuffer + startUp, addressPerThread, beside)};
    }
    if (dataLimit > 0) {
        const std::uint64_t beside = besideThreads(dataLimit);
        const int fit = threadsThatFit(dataLimit, dataInUse, blasBuffer + startUp, dataPerThread, beside);
        if (measure.limitName == nullptr || fit < measure.fit)
            measure = {"data", "ulimit -d", dataLimit, dataInUse, blasBuffer + startUp, dataPerThread, beside, fit};
    }
}

}  // namespace

bool roomForThreads(double room, double one, double more, int threads) {
    if (threads < 2) return true;
    return room >= one + more + static_cast<double>(threads - 1) * static_cast<double>(blasBufferBytes);
}

int threadsThatFit(std::uint64_t limit, std::uint64_t inUse, std::uint64_t firstThread, std::uint64_t perThread,
                   std::uint64_t besideFromTwo) {
    if (perThread == 0 || inUse >= limit || limit - inUse < firstThread) return 0;
    const std::uint64_t share = limit / 3;
    const std::uint64_t taken = inUse + firstThread + besideFromTwo;
    const std::uint64_t more = share > taken ? (share - taken) / perThread : 0;
    return static_cast<int>(std::min<std::uint64_t>(1 + more, mostThreads));
}

CountReading readThreadCount(const char* value, int& count) {
    if (value == nullptr) return CountReading::none;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const char* at = value;
    while (blank(*at)) ++at;
    if (*at == '\0') return CountReading::none;
    long long n = 0;
    // A sign before a count, as the OpenMP runtimes read it (+3 is 3).
    if (*at == '+') ++at;
    const char* digits = at;
    for (; *at >= '0' && *at <= '9'; ++at)
        if (n <= mostThreads) n = 10 * n + (*at - '0');
    const bool digitsRead = at != digits;
    while (blank(*at)) ++at;
    if (!digitsRead || (*at != '\0' && *at != ',') || n == 0) return CountReading::notPositiveWhole;
    if (n > mostThreads) return CountReading::aboveMost;
    count = static_cast<int>(n);
    return CountReading::taken;
}

bool laterCountsRead(const char* value) {
    if (value == nullptr) return true;
    for (const char* at = value; *at != '\0'; ++at) {
        if (*at != ',') continue;
        int n = 0;
        // The entry up to the next comma.
        char entry[32];
        std::size_t length = 0;
        const char* end = at + 1;
        while (*end != '\0' && *end != ',') ++end;
        if (static_cast<std::size_t>(end - at - 1) >= sizeof entry) return false;
        for (const char* c = at + 1; c != end; ++c) entry[length++] = *c;
        entry[length] = '\0';
        if (readThreadCount(entry, n) != CountReading::taken) return false;
    }
    return true;
}

std::uint64_t besideThreads(std::uint64_t limit) { return limit / 6; }

void sizeBlasStartToLimits(char** argv, char** envp) {
    if (!measured) takeMeasure();
    if (measure.limitName == nullptr || argv == nullptr || envp == nullptr) return;
    // The C library sets up its view of the environment after this runs,
    // from envp: the counts are read from envp itself.
    const char* blasCount = nullptr;
    const char* ompCount = nullptr;
    std::size_t entries = 0;
    for (; envp[entries] != nullptr; ++entries) {
        if (std::strncmp(envp[entries], "OPENBLAS_NUM_THREADS=", 21) == 0) blasCount = envp[entries] + 21;
        if (std::strncmp(envp[entries], "OMP_NUM_THREADS=", 16) == 0) ompCount = envp[entries] + 16;
    }
    // The user's count where start-up took it out or cut it already: the
    // start made again is given it back, and settles it as this one did.
    const char* givenCount = threadCountEntryAsGiven();
    if (givenCount != nullptr) ompCount = givenCount + 16;
    int wanted = countIn(blasCount);
    if (wanted == 0) wanted = countIn(ompCount);
    if (wanted == 0) wanted = cores();
    const int fit = std::max(1, measure.fit);
    if (fit >= wanted) return;
    // Run again with the count that fits: each run sets a smaller count than
    // the one it found, so that the runs end.
    static char setting[48];
    std::snprintf(setting, sizeof setting, "OPENBLAS_NUM_THREADS=%d", fit);
    static char* environment[4096];
    if (entries + 4 > sizeof environment / sizeof environment[0]) return;
    std::size_t n = 0;
    for (std::size_t i = 0; i < entries; ++i)
        if (std::strncmp(envp[i], "OPENBLAS_NUM_THREADS=", 21) != 0 &&
            (givenCount == nullptr || std::strncmp(envp[i], "OMP_NUM_THREADS=", 16) != 0))
            environment[n++] = envp[i];
    environment[n++] = setting;
    if (givenCount != nullptr) environment[n++] = const_cast<char*>(givenCount);
    // The user's own count (or none), for the run log and for the programs
    // vesk starts; the first start that changes it records it.
    static char record[4096];
    const long pid = static_cast<long>(getpid());
    if (!user_environment::recorded(envp, "OPENBLAS_NUM_THREADS", pid) &&
        user_environment::recordEntry(record, sizeof record, "OPENBLAS_NUM_THREADS", blasCount, pid))
        environment[n++] = record;
    environment[n] = nullptr;
    execve("/proc/self/exe", argv, environment);
    return;
}

ThreadRoom threadRoom() {
    if (!measured) takeMeasure();
    return measure;
}

}  // namespace parallel
