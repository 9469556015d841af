// The user's values of the variables the program sets for itself as it
// starts: recorded once before the first change, given back to the programs
// vesk starts, and never taken from a record of another process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "numerics/UserEnvironment.h"

namespace {

using user_environment::changedByProgram;
using user_environment::forChildren;
using user_environment::userValue;

constexpr const char* threads = "OPENBLAS_NUM_THREADS";
constexpr const char* marker = "VESK_BLAS_RESTARTED_ON";

// Sets (or unsets, for nullopt) a variable for one test and gives it back
// its value afterwards.
class Variable {
public:
    Variable(const char* name, std::optional<std::string> value) : name(name) {
        if (const char* had = std::getenv(name)) before = had;
        set(value);
    }
    ~Variable() { set(before); }
    void set(const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> before;
};

std::vector<std::string> entriesNamed(const std::vector<std::string>& environment, const std::string& name) {
    std::vector<std::string> found;
    for (const std::string& e : environment)
        if (e.rfind(name + "=", 0) == 0) found.push_back(e);
    return found;
}

bool anyRecord(const std::vector<std::string>& environment) {
    return std::any_of(environment.begin(), environment.end(),
                       [](const std::string& e) { return e.rfind("VESK_USER_", 0) == 0; });
}

TEST(UserEnvironment, ChildrenGetTheUsersValuesNotTheProgramsOwn) {
    struct Case {
        const char* name;
        std::optional<std::string> user;  // nullopt: the user set none
        const char* program;  // null: taken out
    };
    const Case cases[] = {
        {threads, "8", "6"},          // replaced under a memory limit
        {threads, std::nullopt, "6"}, // set where the user had none
        {marker, std::nullopt, "SkylakeX,Prescott"},
        {threads, "", "2"},           // set, though empty: kept as the user's
        {"OMP_WAIT_POLICY", std::nullopt, "passive"},  // set for the OpenMP build of the BLAS
        {"OMP_WAIT_POLICY", "bogus", "passive"},       // in place of a value the OpenMP runtime refuses
        {"GOMP_SPINCOUNT", "lots", nullptr},           // refused by the runtime, taken out
        {"KMP_BLOCKTIME", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.user.value_or("(unset)"));
        Variable variable(c.name, c.user);
        Variable record((std::string("VESK_USER_") + c.name).c_str(), std::nullopt);
        EXPECT_FALSE(changedByProgram(c.name));
        EXPECT_EQ(userValue(c.name), c.user);

        user_environment::recordBeforeChange(c.name);
        if (c.program != nullptr)
            setenv(c.name, c.program, 1);
        else
            unsetenv(c.name);
        // A second change records nothing more: the first value is the user's.
        user_environment::recordBeforeChange(c.name);
        if (c.program != nullptr) setenv(c.name, "99", 1);

        EXPECT_TRUE(changedByProgram(c.name));
        EXPECT_EQ(userValue(c.name), c.user);
        const std::vector<std::string> children = forChildren();
        EXPECT_FALSE(anyRecord(children));
        const std::vector<std::string> given = entriesNamed(children, c.name);
        if (c.user) {
            ASSERT_EQ(given.size(), 1u);
            EXPECT_EQ(given[0], std::string(c.name) + "=" + *c.user);
        } else {
            EXPECT_TRUE(given.empty()) << given[0];
        }
        user_environment::forgetRecord(c.name);
        EXPECT_FALSE(changedByProgram(c.name));
    }
}

TEST(UserEnvironment, RecordOfAnotherProcessIsNotTaken) {
    Variable variable(threads, "3");
    char entry[128];
    ASSERT_TRUE(user_environment::recordEntry(entry, sizeof entry, threads, "8", static_cast<long>(getpid()) + 1));
    const std::string text(entry);
    Variable record("VESK_USER_OPENBLAS_NUM_THREADS", text.substr(text.find('=') + 1));
    EXPECT_FALSE(changedByProgram(threads));
    EXPECT_EQ(userValue(threads), std::optional<std::string>("3"));
    const std::vector<std::string> children = forChildren();
    EXPECT_FALSE(anyRecord(children));
    EXPECT_EQ(entriesNamed(children, threads), std::vector<std::string>{"OPENBLAS_NUM_THREADS=3"});
}

TEST(UserEnvironment, RecordEntriesAreFoundByTheirProcess) {
    char entry[64];
    ASSERT_TRUE(user_environment::recordEntry(entry, sizeof entry, threads, nullptr, 4242));
    EXPECT_STREQ(entry, "VESK_USER_OPENBLAS_NUM_THREADS=4242,unset");
    char* environment[] = {entry, nullptr};
    EXPECT_TRUE(user_environment::recorded(environment, threads, 4242));
    EXPECT_FALSE(user_environment::recorded(environment, threads, 424));
    EXPECT_FALSE(user_environment::recorded(environment, "OPENBLAS_NUM", 4242));
    char small[16];
    EXPECT_FALSE(user_environment::recordEntry(small, sizeof small, threads, "8", 4242));
}

}  // namespace
