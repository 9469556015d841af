// The fluid program is started with the user's environment: a variable vesk
// set for itself as it started (the BLAS's thread count cut to fit a memory
// limit) reaches it with the user's value, and vesk's record of that value
// does not reach it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "fluid/RunProgram.h"
#include "numerics/UserEnvironment.h"

namespace {

std::optional<std::string> valueOf(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

TEST(RunProgram, ProgramGetsTheUsersValuesNotVesksOwn) {
    const char* name = "OPENBLAS_NUM_THREADS";
    const std::optional<std::string> before = valueOf(name), record = valueOf("VESK_USER_OPENBLAS_NUM_THREADS");
    setenv(name, "5", 1);
    unsetenv("VESK_USER_OPENBLAS_NUM_THREADS");
    user_environment::recordBeforeChange(name);
    setenv(name, "1", 1);

    const auto dir = std::filesystem::temp_directory_path() / ("vesk_run_program_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const ProgramRun run = runProgram(
        {"/bin/sh", "-c", "printf '%s|%s' \"$OPENBLAS_NUM_THREADS\" \"${VESK_USER_OPENBLAS_NUM_THREADS-none}\" > seen"},
        dir.string());
    restore(name, before);
    restore("VESK_USER_OPENBLAS_NUM_THREADS", record);

    ASSERT_TRUE(run.started) << run.why;
    EXPECT_EQ(run.status, 0);
    std::ifstream in(dir / "seen");
    std::stringstream seen;
    seen << in.rdbuf();
    EXPECT_EQ(seen.str(), "5|none");
    std::filesystem::remove_all(dir);
}

// The program keeps none of vesk's descriptors beyond the standard three: a
// result file vesk holds open (and locked) is not held by the program after
// vesk ended.
TEST(RunProgram, ProgramKeepsNoneOfVesksDescriptors) {
    const auto dir = std::filesystem::temp_directory_path() / ("vesk_run_program_fds_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const int kept = ::open((dir / "held").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(kept, 3);
    const std::string fd = std::to_string(kept);
    const ProgramRun run =
        runProgram({"/bin/sh", "-c", "if [ -e /proc/$$/fd/" + fd + " ]; then echo held; else echo free; fi > seen"},
                   dir.string());
    ::close(kept);
    ASSERT_TRUE(run.started) << run.why;
    std::ifstream in(dir / "seen");
    std::string seen;
    in >> seen;
    EXPECT_EQ(seen, "free") << "descriptor " << fd;
    std::filesystem::remove_all(dir);
}

}  // namespace
