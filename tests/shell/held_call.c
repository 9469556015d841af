/* A library call that holds the run, for the tests of a request to stop
 * inside a call that cannot be interrupted (in C, so that no test program
 * takes it in beside the program's own). Loaded before the system's
 * libraries (LD_PRELOAD), it stands in for the calls below, each of which
 * the program reaches inside one of its long calls: the factorisation of a
 * supernode (dpotrf_), the orderings (METIS_NodeND, also in METIS's worker
 * process, and amd_l_order), UMFPACK's analysis and factorisation, a turn of
 * the eigenvalue search (dsaupd_c), the dense eigenvalue solves (dsyev_,
 * dgeev_) and a substitution with the factors (dtrsv_); and, outside such
 * calls, the C library's reads and writes of a file at an offset (pread,
 * pwrite), which HDF5 and the program's own writes of a result file make:
 * those hold only on a file whose path holds HELD_CALL_FILE, as a disk that
 * stopped answering holds them, and only once the file HELD_CALL_FILE_AFTER
 * exists where that is set. The call that HELD_CALL_NAME names (dpotrf_ where it is not set; a comma between names
 * names several)
 * writes the file HELD_CALL_INSIDE, once the file HELD_CALL_TRIGGER exists,
 * and does not return for ten minutes, whatever signals come: a library call
 * that cannot be interrupted, or that never ends. Every other call, and
 * every call before the trigger, is the system's; so are the first
 * HELD_CALL_SKIP calls of the name after it, where that is set. Where
 * HELD_CALL_PRINT is set, the named call holds nothing: at each call it
 * prints that text as a line on the C library's stdout and then on its
 * stderr, as a library prints its own messages, and is the system's.
 *
 * The stand-ins take and pass on sixteen integer-class arguments: every
 * argument of these calls is a pointer or an integer (the Fortran ones pass
 * even their numbers by address, and their strings' lengths as integers),
 * which the x86-64 calling convention passes alike, so that the library's
 * own function receives what the program passed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef long (*call)(long, long, long, long, long, long, long, long, long, long, long, long, long, long, long, long);

static void hold_if_named(const char* name);

/* Whether the descriptor is open on a file whose path holds HELD_CALL_FILE. */
static int on_named_file(int fd)
{
    const char* wanted = getenv("HELD_CALL_FILE");
    const char* after = getenv("HELD_CALL_FILE_AFTER");
    if (after != NULL && access(after, F_OK) != 0)
        return 0;
    char path[64], target[4096];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(path, target, sizeof target - 1);
    if (wanted == NULL || n <= 0)
        return 0;
    target[n] = '\0';
    return strstr(target, wanted) != NULL;
}

#define HELD_FILE_CALL(name, held, type, buffer)                                                                   \
    ssize_t name(int fd, buffer data, size_t size, type offset)                                                   \
    {                                                                                                              \
        if (on_named_file(fd)) {                                                                                   \
            const int error = errno;                                                                               \
            hold_if_named(held);                                                                                   \
            errno = error;                                                                                         \
        }                                                                                                          \
        static ssize_t (*next)(int, buffer, size_t, type) = NULL;                                                  \
        if (next == NULL)                                                                                          \
            next = (ssize_t(*)(int, buffer, size_t, type))dlsym(RTLD_NEXT, #name);                                 \
        return next(fd, data, size, offset);                                                                       \
    }

static void hold_if_named(const char* name)
{
    const char* wanted = getenv("HELD_CALL_NAME");
    if (wanted == NULL)
        wanted = "dpotrf_";
    char list[256], one[64];
    snprintf(list, sizeof list, ",%s,", wanted);
    snprintf(one, sizeof one, ",%s,", name);
    if (strstr(list, one) == NULL)
        return;
    const char* print = getenv("HELD_CALL_PRINT");
    if (print != NULL) {
        printf("%s (stdout)\n", print);
        fflush(stdout);
        fprintf(stderr, "%s (stderr)\n", print);
        return;
    }
    const char* trigger = getenv("HELD_CALL_TRIGGER");
    const char* inside = getenv("HELD_CALL_INSIDE");
    if (trigger == NULL || inside == NULL || access(trigger, F_OK) != 0)
        return;
    /* The first HELD_CALL_SKIP calls after the trigger pass (a workspace
     * query before the call itself). */
    static int passed = 0;
    const char* skip = getenv("HELD_CALL_SKIP");
    if (skip != NULL && passed < atoi(skip)) {
        ++passed;
        return;
    }
    const int fd = open(inside, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += 600;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) == EINTR) {
    }
}

#define HELD_CALL(name)                                                                                            \
    long name(long a1, long a2, long a3, long a4, long a5, long a6, long a7, long a8, long a9, long a10, long a11, \
              long a12, long a13, long a14, long a15, long a16)                                                    \
    {                                                                                                              \
        hold_if_named(#name);                                                                                      \
        static call next = NULL;                                                                                   \
        if (next == NULL)                                                                                          \
            next = (call)dlsym(RTLD_NEXT, #name);                                                                  \
        return next(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16);                       \
    }

HELD_CALL(dpotrf_)
HELD_CALL(METIS_NodeND)
HELD_CALL(amd_l_order)
HELD_CALL(umfpack_dl_symbolic)
HELD_CALL(umfpack_dl_numeric)
HELD_CALL(dsyev_)
HELD_CALL(dgeev_)
HELD_CALL(dtrsv_)

/* ARPACK's C binding takes its tolerance as a double, which the calling
 * convention passes apart: its own prototype. */
typedef void (*search_turn)(int*, const char*, int, const char*, int, double, double*, int, double*, int, int*,
                            int*, double*, double*, int, int*);
void dsaupd_c(int* ido, const char* bmat, int n, const char* which, int nev, double tol, double* resid, int ncv,
              double* v, int ldv, int* iparam, int* ipntr, double* workd, double* workl, int lworkl, int* info)
{
    hold_if_named("dsaupd_c");
    static search_turn next = NULL;
    if (next == NULL)
        next = (search_turn)dlsym(RTLD_NEXT, "dsaupd_c");
    next(ido, bmat, n, which, nev, tol, resid, ncv, v, ldv, iparam, ipntr, workd, workl, lworkl, info);
}

/* The file calls: the names HDF5 and the program call (pread and pwrite are
 * the 64-bit calls on x86-64, under either name). */
HELD_FILE_CALL(pread, "pread", off_t, void*)
HELD_FILE_CALL(pread64, "pread", off_t, void*)
HELD_FILE_CALL(pwrite, "pwrite", off_t, const void*)
HELD_FILE_CALL(pwrite64, "pwrite", off_t, const void*)
