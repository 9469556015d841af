/* A shared library whose initialiser takes long, for the test of a fatal
 * report made while another thread loads a library (the loader holds its
 * lock meanwhile). The initialiser writes one byte to the descriptor that
 * SLOW_LOAD_FD names, to say it has begun, and then sleeps for 30 s. */
#define _GNU_SOURCE
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

__attribute__((constructor)) static void load_slowly(void)
{
    const char* fd = getenv("SLOW_LOAD_FD");
    if (fd == NULL)
        return;
    const char inside = 1;
    if (write(atoi(fd), &inside, 1) != 1)
        return;
    struct timespec rest = {30, 0};
    while (nanosleep(&rest, &rest) != 0) {
    }
}
