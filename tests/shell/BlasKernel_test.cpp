// The BLAS's kernels at start-up: the processor's features as the operating
// system reports them, the kernel chosen for a kernel name and features, the
// decision that keeps a setting of the user's and starts again once, and the
// run log's line of a real run of vesk on this machine.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/BlasKernel.h"

namespace {

using blas_kernel::Processor;
using blas_kernel::Vendor;

// The first processor's vendor and flags as /proc/cpuinfo gives them: the
// operating system lists an extension only where it saves its registers.
struct CpuInfo {
    std::string vendor;
    std::set<std::string> flags;
};

CpuInfo cpuInfo()
{
    CpuInfo info;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        key.erase(key.find_last_not_of(" \t") + 1);
        if (key == "vendor_id" && info.vendor.empty())
            info.vendor = line.substr(line.find_first_not_of(" \t", colon + 1));
        if (key == "flags" && info.flags.empty()) {
            std::istringstream words(line.substr(colon + 1));
            for (std::string w; words >> w;)
                info.flags.insert(w);
        }
    }
    return info;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The kernel the BLAS of this process runs, empty where it is not OpenBLAS.
std::string blasKernelOfThisProcess()
{
    using NameCall = char* (*)();
    const auto corename = reinterpret_cast<NameCall>(dlsym(RTLD_DEFAULT, "openblas_get_corename"));
    return corename != nullptr && corename() != nullptr ? corename() : "";
}

// A run of vesk on `script` in a folder of its own: its run log's BLAS line
// and how many run logs the run made.
struct LoggedRun {
    std::string blasLine;
    int logs = 0;
};

LoggedRun runVesk(const std::string& script)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vesk_blas_kernel_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "run.zuv") << script;
    const std::string command = "cd '" + dir.string() + "' && '" + VESK_BINARY_DIR +
                                "/src/vesk' -n -f run.zuv </dev/null >output.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    LoggedRun run;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("vesk_", 0) != 0 || entry.path().extension() != ".log")
            continue;
        ++run.logs;
        std::ifstream log(entry.path());
        for (std::string line; std::getline(log, line);)
            if (line.rfind("BLAS              : ", 0) == 0)
                run.blasLine = line.substr(20);
    }
    std::filesystem::remove_all(dir);
    return run;
}

// "OpenBLAS 0.3.21, kernel Haswell (why)": the kernel's name.
std::string kernelOf(const std::string& line)
{
    const auto at = line.find(", kernel ");
    if (at == std::string::npos)
        return "";
    const auto from = at + 9;
    return line.substr(from, line.find(" (", from) - from);
}

Processor intel(bool avx2Fma, bool avx512)
{
    Processor p;
    p.vendor = Vendor::intel;
    p.avx2 = p.fma = avx2Fma;
    p.avx512f = p.avx512bw = p.avx512vl = p.avx512dq = avx512;
    return p;
}

Processor amd(bool avx2Fma, bool avx512)
{
    Processor p = intel(avx2Fma, avx512);
    p.vendor = Vendor::amd;
    return p;
}

TEST(BlasKernel, ProcessorFeaturesAreThoseTheSystemReports)
{
    const CpuInfo info = cpuInfo();
    if (info.flags.empty())
        GTEST_SKIP() << "no flags in /proc/cpuinfo to compare with";
    const Processor p = blas_kernel::thisProcessor();
    EXPECT_EQ(p.vendor == Vendor::intel, info.vendor == "GenuineIntel") << info.vendor;
    EXPECT_EQ(p.vendor == Vendor::amd, info.vendor == "AuthenticAMD") << info.vendor;
    const std::map<std::string, bool> features{{"avx2", p.avx2},         {"fma", p.fma},
                                               {"avx512f", p.avx512f},   {"avx512bw", p.avx512bw},
                                               {"avx512vl", p.avx512vl}, {"avx512dq", p.avx512dq}};
    for (const auto& [flag, has] : features)
        EXPECT_EQ(has, info.flags.count(flag) == 1) << flag;
}

TEST(BlasKernel, KernelForTheBlasChoiceAndTheFeatures)
{
    Processor noAvx512Bw = intel(true, true);
    noAvx512Bw.avx512bw = false;
    Processor fmaWithoutAvx2 = intel(false, false);
    fmaWithoutAvx2.fma = true;
    Processor other = intel(true, true);
    other.vendor = Vendor::other;
    struct Case {
        const char* blas;
        Processor processor;
        const char* kernel;
    };
    const Case cases[] = {
        {"Prescott", intel(true, true), "SkylakeX"},
        {"Prescott", intel(true, false), "Haswell"},
        {"Nehalem", noAvx512Bw, "Haswell"},        // AVX-512 without BW: not SkylakeX's
        {"Core2", fmaWithoutAvx2, ""},             // FMA without AVX2: no faster kernel
        {"Katmai", intel(false, false), ""},       // SSE only: the fallback is the processor's
        {"prescott", intel(true, true), "SkylakeX"}, // names without case
        {"Barcelona", amd(true, false), "Zen"},
        {"Prescott", amd(true, true), "Zen"},       // AMD: Zen whatever its AVX-512
        {"Opteron_SSE3", amd(true, false), "Zen"},
        {"Prescott", other, ""},                    // neither vendor: the BLAS's choice
        {"Haswell", intel(true, true), ""},         // not a fallback
        {"Sandybridge", intel(true, false), ""},    // an AVX kernel the BLAS chose
        {"SkylakeX", intel(true, true), ""},
        {"Cooperlake", amd(true, true), ""},        // the BLAS's own choice on a new AMD
        {"Zen", amd(true, true), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blas_kernel::kernelFor(c.blas, c.processor), c.kernel) << c.blas;
}

TEST(BlasKernel, DecisionKeepsTheUsersSettingAndStartsAgainOnce)
{
    struct Case {
        std::optional<std::string> coretype, marker;
        const char* blas;
        const char* restartOn;
        const char* why;  // a part of the reason
    };
    const Processor p = intel(true, true);
    const Case cases[] = {
        // No setting: a fallback starts again on the processor's kernel.
        {std::nullopt, std::nullopt, "Prescott", "SkylakeX", "the BLAS fell back to Prescott on this Intel processor with AVX-512"},
        {std::nullopt, std::nullopt, "SkylakeX", "", "the BLAS's own choice for this processor"},
        // A user's setting is kept, also a generic one, and one the marker does not name.
        {"Haswell", std::nullopt, "Haswell", "", "OPENBLAS_CORETYPE=Haswell in the environment, kept"},
        {"Prescott", std::nullopt, "Prescott", "", "OPENBLAS_CORETYPE=Prescott in the environment, kept"},
        {"Haswell", "SkylakeX,Prescott", "Haswell", "", "OPENBLAS_CORETYPE=Haswell in the environment, kept"},
        {"haswell", std::nullopt, "Haswell", "", "OPENBLAS_CORETYPE=haswell in the environment, kept"},
        // A name the BLAS does not take: the kernel it chose in its place is named, not "kept".
        {"NoSuchCore", std::nullopt, "Haswell", "", "OPENBLAS_CORETYPE=NoSuchCore in the environment is not a kernel this BLAS runs here, and it chose Haswell itself"},
        {"SkylakeX", std::nullopt, "Haswell", "", "OPENBLAS_CORETYPE=SkylakeX in the environment is not a kernel this BLAS runs here, and it chose Haswell itself"},
        // The program's own setting, after its start again: taken, or not.
        {"SkylakeX", "SkylakeX,Prescott", "SkylakeX", "", "chosen by VESK: the BLAS fell back to Prescott on this Intel processor with AVX-512"},
        {"SkylakeX", "SkylakeX,Prescott", "Prescott", "", "VESK asked for SkylakeX where the BLAS fell back to Prescott, and the BLAS did not take it"},
        // The marker without the setting: never a second start.
        {std::nullopt, "SkylakeX,Prescott", "Prescott", "", "VESK_BLAS_RESTARTED_ON is set, so VESK does not start again"},
    };
    for (const Case& c : cases) {
        const blas_kernel::Decision d = blas_kernel::decide({c.coretype, c.marker}, c.blas, p);
        EXPECT_EQ(d.restartOn, c.restartOn) << c.blas << " " << c.coretype.value_or("-") << " " << c.marker.value_or("-");
        EXPECT_NE(d.why.find(c.why), std::string::npos) << d.why;
    }
}

TEST(BlasKernel, LogNamesAKernelTheProcessorRuns)
{
    const LoggedRun run = runVesk("bye;\n");
    ASSERT_FALSE(run.blasLine.empty()) << "no BLAS line in the run log";
    EXPECT_EQ(run.logs, 1);
    if (run.blasLine.rfind("OpenBLAS", 0) != 0)
        GTEST_SKIP() << "the BLAS is not OpenBLAS: " << run.blasLine;
    const std::string kernel = kernelOf(run.blasLine);
    // What each kernel needs of the processor, as /proc/cpuinfo names it.
    const std::map<std::string, std::vector<std::string>> needs{
        {"sapphirerapids", {"avx512f", "avx512bw", "avx512vl", "avx512dq", "avx512_bf16"}},
        {"cooperlake", {"avx512f", "avx512bw", "avx512vl", "avx512dq", "avx512_bf16"}},
        {"skylakex", {"avx512f", "avx512bw", "avx512vl", "avx512dq"}},
        {"haswell", {"avx2", "fma"}}, {"zen", {"avx2", "fma"}}, {"excavator", {"avx2", "fma"}},
        {"steamroller", {"avx", "fma"}}, {"piledriver", {"avx", "fma"}},
        {"bulldozer", {"avx"}}, {"sandybridge", {"avx"}},
    };
    const CpuInfo info = cpuInfo();
    const auto need = needs.find(lower(kernel));
    if (need != needs.end()) {
        for (const std::string& flag : need->second)
            EXPECT_EQ(info.flags.count(flag), 1u) << kernel << " needs " << flag << ": " << run.blasLine;
    } else {
        EXPECT_TRUE(blas_kernel::isGeneric(kernel)) << "a kernel not known to this test: " << run.blasLine;
    }
    // A generic kernel only where the processor has no faster one, or where
    // the environment named it.
    if (blas_kernel::isGeneric(kernel) && std::getenv("OPENBLAS_CORETYPE") == nullptr) {
        EXPECT_EQ(blas_kernel::kernelFor(kernel, blas_kernel::thisProcessor()), "") << run.blasLine;
    }
}

TEST(BlasKernel, KernelSetInTheEnvironmentIsKept)
{
    const char* coretype = std::getenv("OPENBLAS_CORETYPE");
    if (coretype == nullptr || *coretype == '\0')
        GTEST_SKIP() << "OPENBLAS_CORETYPE is not set on this machine (and a test sets none of its own)";
    if (std::getenv(blas_kernel::markerVariable) != nullptr)
        GTEST_SKIP() << "this test runs under a vesk that set OPENBLAS_CORETYPE itself";
    const std::string kernel = blasKernelOfThisProcess();
    if (kernel.empty())
        GTEST_SKIP() << "this test program runs no OpenBLAS";
    const LoggedRun run = runVesk("bye;\n");
    // The kernel the BLAS takes for the setting, as in this process.
    EXPECT_EQ(run.blasLine.substr(run.blasLine.find(", kernel ")),
              ", kernel " + kernel + " (OPENBLAS_CORETYPE=" + coretype + " in the environment, kept)")
        << run.blasLine;
}

TEST(BlasKernel, StartsAgainOnTheProcessorsKernelWhereTheBlasFellBack)
{
    if (std::getenv("OPENBLAS_CORETYPE") != nullptr)
        GTEST_SKIP() << "OPENBLAS_CORETYPE is set on this machine: the BLAS runs the kernel it names";
    const std::string kernel = blasKernelOfThisProcess();
    if (kernel.empty())
        GTEST_SKIP() << "this test program runs no OpenBLAS";
    const std::string better = blas_kernel::kernelFor(kernel, blas_kernel::thisProcessor());
    if (better.empty())
        GTEST_SKIP() << "the BLAS does not fall back on this processor: it runs " << kernel;
    const LoggedRun run = runVesk("bye;\n");
    EXPECT_EQ(run.logs, 1) << "a start again makes no second run log";
    EXPECT_EQ(kernelOf(run.blasLine), better) << run.blasLine;
    EXPECT_NE(run.blasLine.find("(chosen by VESK: the BLAS fell back to " + kernel + " on this "), std::string::npos)
        << run.blasLine;
}

} // namespace
