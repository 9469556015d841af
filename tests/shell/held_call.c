/* A LAPACK that holds the run inside a factorisation, for stop_inside_call.sh
 * (in C, so that no test program takes it in beside the program's own).
 * Loaded before the system's (LD_PRELOAD), its dpotrf_ is the one the
 * factorisation of each supernode reaches. Once the file HELD_CALL_TRIGGER
 * exists, the next call writes the file HELD_CALL_INSIDE and does not return
 * for ten minutes, whatever signals come: a library call that cannot be
 * interrupted, or that never ends. Other calls are the system's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*potrf)(const char*, const int*, double*, const int*, int*, size_t);

void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, size_t length)
{
    const char* trigger = getenv("HELD_CALL_TRIGGER");
    const char* inside = getenv("HELD_CALL_INSIDE");
    if (trigger != NULL && inside != NULL && access(trigger, F_OK) == 0) {
        const int fd = open(inside, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0)
            close(fd);
        struct timespec until;
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_sec += 600;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) == EINTR) {
        }
    }
    static potrf next = NULL;
    if (next == NULL)
        next = (potrf)dlsym(RTLD_NEXT, "dpotrf_");
    next(uplo, n, a, lda, info, length);
}
