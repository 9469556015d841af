#include "shell/BlasKernel.h"

#include "numerics/StopRequest.h"
#include "numerics/UserEnvironment.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace blas_kernel {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool avx512(const Processor& p) { return p.avx512f && p.avx512bw && p.avx512vl && p.avx512dq; }

// "Intel processor with AVX2 and FMA": the processor and the features that
// chose `kernel`, for the banner's reasons.
std::string processorWords(const Processor& p, std::string_view kernel) {
    const char* vendor = p.vendor == Vendor::intel ? "Intel" : p.vendor == Vendor::amd ? "AMD" : "x86";
    return std::string(vendor) + " processor with " + (sameName(kernel, "SkylakeX") ? "AVX-512" : "AVX2 and FMA");
}

using NameCall = char* (*)();

NameCall blasCall(const char* name) { return reinterpret_cast<NameCall>(dlsym(RTLD_DEFAULT, name)); }

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

// Why the start made again failed; empty while none failed.
std::string restartFailure;

}  // namespace

Processor thisProcessor() {
    Processor p;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0) return p;
    const unsigned highestLeaf = a;
    char vendor[13] = {};
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    if (std::strcmp(vendor, "GenuineIntel") == 0) p.vendor = Vendor::intel;
    if (std::strcmp(vendor, "AuthenticAMD") == 0) p.vendor = Vendor::amd;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return p;
    const bool osxsave = (c >> 27) & 1u, avx = (c >> 28) & 1u, fma = (c >> 12) & 1u;
    if (!osxsave) return p;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0u));
    // XCR0: the SSE and AVX (upper YMM) state; for AVX-512 also the opmask
    // and the upper ZMM registers.
    const bool ymm = (low & 0x6u) == 0x6u;
    const bool zmm = ymm && (low & 0xe0u) == 0xe0u;
    p.fma = ymm && avx && fma;
    if (highestLeaf >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) {
        p.avx2 = ymm && avx && ((b >> 5) & 1u);
        p.avx512f = zmm && ((b >> 16) & 1u);
        p.avx512dq = zmm && ((b >> 17) & 1u);
        p.avx512bw = zmm && ((b >> 30) & 1u);
        p.avx512vl = zmm && ((b >> 31) & 1u);
    }
#endif
    return p;
}

bool isGeneric(std::string_view kernel) {
    static constexpr std::array<std::string_view, 17> generic{
        "Katmai",   "Coppermine", "Northwood",  "Prescott", "Banias",        "Atom",          "Core2",
        "Penryn",   "Dunnington", "Nehalem",    "Athlon",   "Opteron",       "Opteron_SSE3", "Opteron(SSE3)",
        "Barcelona", "Bobcat",    "Nano"};
    return std::any_of(generic.begin(), generic.end(), [&](std::string_view g) { return sameName(g, kernel); });
}

std::string kernelFor(std::string_view blasKernel, const Processor& p) {
    if (!isGeneric(blasKernel) || !(p.avx2 && p.fma)) return {};
    if (p.vendor == Vendor::intel) return avx512(p) ? "SkylakeX" : "Haswell";
    if (p.vendor == Vendor::amd) return "Zen";
    return {};
}

Decision decide(const Environment& env, std::string_view blasKernel, const Processor& p) {
    std::string asked, fellBackFrom;
    if (env.marker) {
        const auto comma = env.marker->find(',');
        asked = env.marker->substr(0, comma);
        if (comma != std::string::npos) fellBackFrom = env.marker->substr(comma + 1);
    }
    if (env.coretype && !(env.marker && sameName(asked, *env.coretype))) {
        if (sameName(blasKernel, *env.coretype))
            return {{}, "OPENBLAS_CORETYPE=" + *env.coretype + " in the environment, kept"};
        // The BLAS takes a kernel it knows and the processor runs; for any
        // other name it makes its own choice.
        return {{}, "OPENBLAS_CORETYPE=" + *env.coretype + " in the environment is not a kernel this BLAS runs here, "
                    "and it chose " + std::string(blasKernel) + " itself: set OPENBLAS_CORETYPE to a kernel of "
                    "this BLAS that the processor runs, or leave it unset"};
    }
    if (env.coretype) {
        if (sameName(blasKernel, asked))
            return {{}, "chosen by VESK: the BLAS fell back to " + fellBackFrom + " on this " + processorWords(p, asked)};
        return {{},
                "VESK asked for " + asked + " where the BLAS fell back to " + fellBackFrom +
                    ", and the BLAS did not take it: set OPENBLAS_CORETYPE to a kernel of this BLAS that the "
                    "processor runs"};
    }
    if (env.marker)
        return {{}, "the BLAS's own choice; " + std::string(markerVariable) + " is set, so VESK does not start again"};
    const std::string better = kernelFor(blasKernel, p);
    if (better.empty()) return {{}, "the BLAS's own choice for this processor"};
    return {better, "the BLAS fell back to " + std::string(blasKernel) + " on this " + processorWords(p, better) +
                        ", and VESK did not start again on " + better};
}

std::string describe() {
    const NameCall corename = blasCall("openblas_get_corename");
    if (corename == nullptr) {
        Dl_info info{};
        void* dgemm = dlsym(RTLD_DEFAULT, "dgemm_");
        if (dgemm != nullptr && dladdr(dgemm, &info) != 0 && info.dli_fname != nullptr)
            return std::string(info.dli_fname) + " (not OpenBLAS: its kernels are its own)";
        return "none found";
    }
    std::string name = "OpenBLAS";
    if (const NameCall config = blasCall("openblas_get_config")) {
        // "OpenBLAS 0.3.21 DYNAMIC_ARCH ...": the name and the version.
        const std::string text = config() != nullptr ? config() : "";
        const auto second = text.find(' ', text.find(' ') + 1);
        if (text.rfind("OpenBLAS ", 0) == 0) name = text.substr(0, second);
    }
    const std::string kernel = corename() != nullptr ? corename() : "unknown";
    const Decision d = decide({variable("OPENBLAS_CORETYPE"), variable(markerVariable)}, kernel, thisProcessor());
    std::string why = d.why;
    if (!d.restartOn.empty())
        why += " (" + (restartFailure.empty() ? std::string("not started by vesk") : restartFailure) +
               "): set OPENBLAS_CORETYPE=" + d.restartOn + " to run its kernels";
    return name + ", kernel " + kernel + " (" + why + ")";
}

void startOnProcessorsKernel(char** argv) {
    sigset_t stop_signals, given;
    sigemptyset(&stop_signals);
    for (int signum : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&stop_signals, signum);
    // The start made again, its handlers in place, takes a request the
    // start before it held back.
    if (user_environment::changedByProgram(user_environment::blasRestartMarker))
        sigprocmask(SIG_UNBLOCK, &stop_signals, nullptr);
    const NameCall corename = blasCall("openblas_get_corename");
    if (corename == nullptr || corename() == nullptr) return;
    const std::string kernel = corename();
    const Decision d = decide({variable("OPENBLAS_CORETYPE"), variable(markerVariable)}, kernel, thisProcessor());
    if (d.restartOn.empty()) return;
    // A request to end the run taken before the start again would be lost
    // with this process's memory: the stop signals are held back from here
    // to the start again, which keeps one sent meanwhile pending and takes
    // it as soon as its handlers are in place; one taken already keeps
    // this start (the run ends at its first safe point).
    sigprocmask(SIG_BLOCK, &stop_signals, &given);
    if (stop_request::pending != 0) {
        sigprocmask(SIG_SETMASK, &given, nullptr);
        return;
    }
    // The user's values (none: decide() starts again only where neither is
    // set) go with the start, for the programs vesk starts.
    user_environment::recordBeforeChange("OPENBLAS_CORETYPE");
    user_environment::recordBeforeChange(markerVariable);
    setenv("OPENBLAS_CORETYPE", d.restartOn.c_str(), 1);
    setenv(markerVariable, (d.restartOn + "," + kernel).c_str(), 1);
    execv("/proc/self/exe", argv);
    sigprocmask(SIG_SETMASK, &given, nullptr);
    restartFailure = std::string("the start again failed: ") + std::strerror(errno);
    unsetenv("OPENBLAS_CORETYPE");
    unsetenv(markerVariable);
    user_environment::forgetRecord("OPENBLAS_CORETYPE");
    user_environment::forgetRecord(markerVariable);
}

}  // namespace blas_kernel
