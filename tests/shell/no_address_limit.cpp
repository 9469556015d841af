// A preloaded library that hides the address-space limit from the program
// (getrlimit answers "unlimited" for it; the kernel keeps it): the smallest
// limit a run needs, found with it, is then what the run takes, not what the
// program's own start-up check asks for.
#include <dlfcn.h>
#include <sys/resource.h>

extern "C" int getrlimit(__rlimit_resource_t resource, struct rlimit* limit) {
    using Call = int (*)(__rlimit_resource_t, struct rlimit*);
    static Call real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "getrlimit"));
    if (real == nullptr) return -1;
    const int status = real(resource, limit);
    if (status == 0 && resource == RLIMIT_AS) limit->rlim_cur = limit->rlim_max = RLIM_INFINITY;
    return status;
}
