// The guard of a file's writes, on its own: a writer process that dies in
// the middle of a commit has the commit completed by its guard, whole; one
// that dies before committing leaves the file as it was; a writer that
// lives reads what it gathered over what the file holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "domain/WriteGuard.h"

namespace {

std::string tempFile(const std::string& name, std::size_t size, char fill) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              (name + "_" + std::to_string(::getpid()) + ".h5")).string();
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
    return path;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether a guard process holds the file open.
bool guardHolds(const std::string& path) {
    DIR* proc = ::opendir("/proc");
    bool held = false;
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        if (!(comm >> name) || name != "vesk_guard") continue;
        std::error_code ignored;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/" + pid + "/fd", ignored))
            if (std::filesystem::read_symlink(fd.path(), ignored) == path) held = true;
    }
    if (proc) ::closedir(proc);
    return held;
}

// Runs `writer` in a child process that then dies at once (as a kill ends
// it: no exit handlers, its descriptors closed), and waits for the child and
// for the guard it started to be done with the file.
template <class Writer>
void dieIn(const std::string& path, Writer writer) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writer();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer could not start its guard";
    for (int i = 0; i < 3000 && guardHolds(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(guardHolds(path)) << "the guard still holds the file half a minute after its writer died";
}

TEST(WriteGuard, CompletesACommitItsWriterDiedIn) {
    const std::string path = tempFile("guard_commit", 12000, 'a');
    const std::string first(6000, 'B'), second(40, 'C');
    dieIn(path, [&] {
        WriteGuard guard;
        std::string why;
        if (!guard.start(path, why)) ::_exit(3);
        guard.gather(first.data(), first.size(), 1000);
        guard.gather(second.data(), second.size(), 9000);
        const int fd = ::open(path.c_str(), O_WRONLY);
        // The first write reaches the file up to a page boundary, and the
        // writer dies there.
        guard.commit([&](std::uint64_t offset, std::size_t, const void* data) {
            (void)!::pwrite(fd, data, 4096 - offset, static_cast<off_t>(offset));
            ::_exit(0);
            return true;
        });
    });
    std::string expected(12000, 'a');
    expected.replace(1000, first.size(), first);
    expected.replace(9000, second.size(), second);
    EXPECT_EQ(contents(path), expected);
    std::filesystem::remove(path);
}

TEST(WriteGuard, LetsGoWhatWasGatheredForACommitNotBegun) {
    const std::string path = tempFile("guard_gathered", 8192, 'a');
    dieIn(path, [&] {
        WriteGuard guard;
        std::string why;
        if (!guard.start(path, why)) ::_exit(3);
        const std::string bytes(5000, 'B');
        guard.gather(bytes.data(), bytes.size(), 100);
    });
    EXPECT_EQ(contents(path), std::string(8192, 'a'));
    std::filesystem::remove(path);
}

TEST(WriteGuard, ReadsGatheredWritesOverTheFileAndCommitsThemInOrder) {
    const std::string path = tempFile("guard_overlay", 64, '.');
    WriteGuard guard;
    std::string why;
    ASSERT_TRUE(guard.start(path, why)) << why;
    guard.gather("abcdef", 6, 10);
    guard.gather("XY", 2, 12);     // over the first, later
    guard.gather("tail", 4, 70);   // past the file's end
    EXPECT_EQ(guard.gatheredEnd(), 74u);
    char view[16];
    std::memset(view, '.', sizeof view);
    guard.overlay(view, sizeof view, 4);
    EXPECT_EQ(std::string(view, sizeof view), "......abXYef....");
    std::vector<std::string> order;
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_TRUE(guard.commit([&](std::uint64_t offset, std::size_t size, const void* data) {
        order.push_back(std::string(static_cast<const char*>(data), size) + "@" + std::to_string(offset));
        return ::pwrite(fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    }));
    ::close(fd);
    EXPECT_EQ(order, (std::vector<std::string>{"abcdef@10", "XY@12", "tail@70"}));
    EXPECT_FALSE(guard.gathering());
    guard.stop();
    std::string expected(64, '.');
    expected.replace(10, 6, "abXYef");
    expected += std::string(6, '\0') + "tail";
    EXPECT_EQ(contents(path), expected);
    std::filesystem::remove(path);
}

TEST(WriteGuard, GathersNoMoreThanItsBound) {
    const std::string path = tempFile("guard_bound", 16, '.');
    WriteGuard guard;
    std::string why;
    ASSERT_TRUE(guard.start(path, why)) << why;
    const std::vector<char> half(kGuardGatherLimit / 2, 'h');
    EXPECT_TRUE(guard.gather(half.data(), half.size(), 0));
    // A second half does not fit beside the first with its entry heads.
    EXPECT_FALSE(guard.gather(half.data(), half.size(), half.size()));
    EXPECT_TRUE(guard.gather("ok", 2, 8));
    guard.stop();
    std::filesystem::remove(path);
}

}  // namespace
