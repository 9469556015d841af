#pragma once
// The BLAS's kernels at start-up. OpenBLAS picks its kernels for the
// processor when it loads; on a processor newer than it knows it falls back
// to generic ones (SSE only: Prescott, Nehalem, Core2...), which run the
// factorisations at a fraction of the processor's speed. The program then
// starts itself again, once, with OPENBLAS_CORETYPE naming the kernels of
// the processor's own features (the BLAS reads it only when it loads). A
// kernel set in the environment is always kept: older builds of the BLAS
// compute wrong results or crash on some processors, which is why some
// machines set one.
#include <optional>
#include <string>
#include <string_view>

#include "numerics/UserEnvironment.h"

namespace blas_kernel {

enum class Vendor { intel, amd, other };

// What the processor can run: each extension only where the processor has
// it and the operating system saves its registers (OSXSAVE set and xgetbv
// showing that state), which virtual machines do not always do.
struct Processor {
    Vendor vendor = Vendor::other;
    bool avx2 = false;
    bool fma = false;
    bool avx512f = false;
    bool avx512bw = false;
    bool avx512vl = false;
    bool avx512dq = false;
};

// This processor, from cpuid and xgetbv.
Processor thisProcessor();

// A kernel of the BLAS that needs no more than SSE, which it falls back to
// on a processor it does not know (names compared without case).
bool isGeneric(std::string_view kernel);

// The kernel to run in place of the BLAS's own choice: for an Intel
// processor SkylakeX with AVX-512 (F, BW, VL, DQ), else Haswell with AVX2
// and FMA; for an AMD processor Zen with AVX2 and FMA (whatever its
// AVX-512). Empty where the BLAS's choice stands: not a generic kernel, or
// a processor without those features.
std::string kernelFor(std::string_view blasKernel, const Processor& processor);

// The variables that start-up reads.
struct Environment {
    // OPENBLAS_CORETYPE.
    std::optional<std::string> coretype;
    // The program's own marker of a start made again ("KERNEL,FALLBACK":
    // the kernel it asked for, the one the BLAS had fallen back to).
    std::optional<std::string> marker;
};

// The marker's name, one of the variables the program sets for itself.
inline constexpr const char* markerVariable = user_environment::blasRestartMarker;

// What start-up does with the BLAS's kernel `blasKernel`.
struct Decision {
    // The kernel to start again on; empty: go on as the process is.
    std::string restartOn;
    // Why the kernel in use is the one it is, for the banner (when
    // restartOn is set: the reason should the start fail, after ": ").
    std::string why;
};

// The marker tells the program's own setting from the user's and keeps it
// from starting again twice: a setting in the environment that the marker
// does not name is the user's and is kept; with the marker set the program
// never starts again.
Decision decide(const Environment& environment, std::string_view blasKernel, const Processor& processor);

// The BLAS in use, for the banner: "OpenBLAS 0.3.21, kernel Haswell (why)",
// or the library's file where the BLAS is not OpenBLAS.
std::string describe();

// At start-up, before anything else: where decide() says so, sets
// OPENBLAS_CORETYPE and the marker and runs the program again with the same
// arguments (does not return); where that fails, goes on and describe()
// says why. Nothing changes where the BLAS is not OpenBLAS.
void startOnProcessorsKernel(char** argv);

}  // namespace blas_kernel
