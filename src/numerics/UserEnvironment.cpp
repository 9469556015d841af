#include "numerics/UserEnvironment.h"

#include "numerics/ThreadRoom.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace user_environment {
namespace {

constexpr const char* recordPrefix = "VESK_USER_";

// The value of a record of `name` in `entry` ("VESK_USER_NAME=..."), or null.
const char* recordValue(const char* entry, const char* name) {
    const std::size_t prefix = std::strlen(recordPrefix), length = std::strlen(name);
    if (std::strncmp(entry, recordPrefix, prefix) != 0 || std::strncmp(entry + prefix, name, length) != 0 ||
        entry[prefix + length] != '=')
        return nullptr;
    return entry + prefix + length + 1;
}

// The process number a record's value begins with, and the rest after it.
long recordPid(const char* value, const char** rest) {
    char* end = nullptr;
    const long pid = std::strtol(value, &end, 10);
    *rest = end;
    return end != value && *end == ',' ? pid : -1;
}

// The record of `name` made by process `pid` in `environment` (a null-ended
// list of entries): the rest of its value after the process number
// (",set,VALUE" or ",unset"), or null. Needs none of the C++ run time.
const char* findRecord(char* const* environment, const char* name, long pid) {
    for (; environment != nullptr && *environment != nullptr; ++environment) {
        const char* value = recordValue(*environment, name);
        const char* rest = nullptr;
        if (value != nullptr && recordPid(value, &rest) == pid) return rest;
    }
    return nullptr;
}

// This process's record of `name`, as findRecord gives it.
const char* ownRecord(const char* name) { return findRecord(environ, name, static_cast<long>(getpid())); }

bool isRecord(const std::string& entry) { return entry.rfind(recordPrefix, 0) == 0; }

}  // namespace

bool recordEntry(char* out, std::size_t size, const char* name, const char* value, long pid) {
    const int n = value != nullptr ? std::snprintf(out, size, "%s%s=%ld,set,%s", recordPrefix, name, pid, value)
                                   : std::snprintf(out, size, "%s%s=%ld,unset", recordPrefix, name, pid);
    return n > 0 && static_cast<std::size_t>(n) < size;
}

bool recorded(char* const* environment, const char* name, long pid) {
    return findRecord(environment, name, pid) != nullptr;
}

void recordBeforeChange(const char* name) {
    if (ownRecord(name) != nullptr) return;
    char entry[4096];
    if (!recordEntry(entry, sizeof entry, name, std::getenv(name), static_cast<long>(getpid()))) return;
    const char* equals = std::strchr(entry, '=');
    const std::string variable(static_cast<const char*>(entry), equals);
    setenv(variable.c_str(), equals + 1, 1);
}

void forgetRecord(const char* name) {
    if (ownRecord(name) != nullptr) unsetenv((std::string(recordPrefix) + name).c_str());
}

bool changedByProgram(const char* name) { return ownRecord(name) != nullptr; }

std::optional<std::string> userValue(const char* name) {
    if (const char* rest = ownRecord(name)) {
        if (std::strncmp(rest, ",set,", 5) == 0) return std::string(rest + 5);
        return std::nullopt;
    }
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::vector<std::string> forChildren() {
    std::vector<std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        if (isRecord(variable)) continue;
        bool changed = false;
        for (const char* name : programSettings)
            changed = changed || (variable.compare(0, std::strlen(name) + 1, std::string(name) + "=") == 0 &&
                                  changedByProgram(name));
        if (!changed) variables.push_back(variable);
    }
    for (const char* name : programSettings)
        if (changedByProgram(name))
            if (const std::optional<std::string> value = userValue(name)) variables.push_back(name + ("=" + *value));
    // The thread count start-up took out or cut, as the user gave it.
    if (const char* given = parallel::threadCountEntryUnchanged()) {
        std::erase_if(variables, [](const std::string& v) { return v.rfind("OMP_NUM_THREADS=", 0) == 0; });
        variables.emplace_back(given);
    }
    return variables;
}

std::vector<char*> entries(std::vector<std::string>& variables) {
    std::vector<char*> list;
    list.reserve(variables.size() + 1);
    for (std::string& v : variables) list.push_back(v.data());
    list.push_back(nullptr);
    return list;
}

}  // namespace user_environment
