/* A watchdog made late, for the tests of a stop request whose watchdog a
 * busy machine runs late: loaded before the system's libraries
 * (LD_PRELOAD), it stands in for sem_clockwait, the timed wait the stop
 * watchdog makes between its looks. Once the file LATE_WATCHDOG_FLAG exists,
 * the first such wait does not return before LATE_WATCHDOG_SECONDS seconds
 * after the file was made (its modification time), whatever is posted
 * meanwhile: the watchdog's thread is not given the processor until then. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <semaphore.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int made_late = 0;

static void late_if_asked(void)
{
    const char* flag = getenv("LATE_WATCHDOG_FLAG");
    struct stat st;
    if (made_late || flag == NULL || stat(flag, &st) != 0)
        return;
    made_late = 1;
    const double seconds = atof(getenv("LATE_WATCHDOG_SECONDS") ? getenv("LATE_WATCHDOG_SECONDS") : "2.8");
    struct timespec until = st.st_mtim;
    until.tv_sec += (time_t)seconds;
    until.tv_nsec += (long)((seconds - (double)(time_t)seconds) * 1e9);
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, NULL) == EINTR) {
    }
}

int sem_clockwait(sem_t* sem, clockid_t clock, const struct timespec* until)
{
    late_if_asked();
    static int (*next)(sem_t*, clockid_t, const struct timespec*) = NULL;
    if (next == NULL)
        next = (int (*)(sem_t*, clockid_t, const struct timespec*))dlsym(RTLD_NEXT, "sem_clockwait");
    return next(sem, clock, until);
}
