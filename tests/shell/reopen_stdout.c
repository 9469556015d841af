/* A library that sends the C library's standard output to a file of its own
 * with freopen, as some solvers and loggers do: loaded before the system's
 * libraries (LD_PRELOAD), at the first opening of a file whose name holds
 * REOPEN_AT (on the run's thread) it calls freopen(REOPEN_TO, "w", stdout),
 * says on the standard error what freopen returned, and prints one line
 * through the reopened stdout. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int done = 0;

static void reopen_at(const char* name)
{
    const char* at = getenv("REOPEN_AT");
    const char* to = getenv("REOPEN_TO");
    if (done || !at || !to || !name || !strstr(name, at))
        return;
    done = 1;
    FILE* f = freopen(to, "w", stdout);
    fprintf(stderr, "freopen returned %s\n", f == stdout ? "the stream" : f ? "another stream" : "NULL");
    printf("printed after freopen\n");
    fflush(stdout);
}

FILE* fopen(const char* name, const char* mode)
{
    reopen_at(name);
    FILE* (*next)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    return next(name, mode);
}

FILE* fopen64(const char* name, const char* mode)
{
    reopen_at(name);
    FILE* (*next)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
    return next(name, mode);
}
