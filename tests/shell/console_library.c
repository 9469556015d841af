/* A library that does to the console what some libraries do, for the tests
 * of the console and the run log: loaded before the system's libraries
 * (LD_PRELOAD), at the first opening of a file whose name holds LIBRARY_AT
 * (on the run's thread) it does what LIBRARY_DOES says:
 * - "reopen": freopen(LIBRARY_TO, "w", stdout), says on the standard error
 *   what freopen returned, and prints one line through the reopened stdout,
 *   as some solvers and loggers send their output to a file;
 * - "restore": the idiom that silences stdout for a while: saved =
 *   dup(fileno(stdout)); freopen(LIBRARY_TO, "w", stdout); one line;
 *   fflush(stdout); dup2(saved, fileno(stdout)); then one line more; says
 *   on the standard error what each call returned;
 * - "look": says on the standard error what fileno and isatty give for
 *   stdout and stderr;
 * - "write": writes LIBRARY_BYTES bytes (200000 where unset) of text lines
 *   straight to the descriptor LIBRARY_FD (1 where unset), as a Fortran
 *   runtime's WRITE or a library's own write(2) does; with LIBRARY_DUP set,
 *   to a duplicate of it (dup), as a library that keeps a descriptor of its
 *   own for the console does;
 * - "printf": prints as many bytes of text lines with printf (LIBRARY_FD 1)
 *   or fprintf to stderr (2), flushing after each.
 * With LIBRARY_THREAD set, "write" and "printf" write from a thread of the
 * library that blocks every signal (as a library's worker or logging thread
 * may), which the caller waits for (joins). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* setting(const char* name, const char* otherwise)
{
    const char* value = getenv(name);
    return value ? value : otherwise;
}

static void reopen(const char* to)
{
    FILE* f = freopen(to, "w", stdout);
    fprintf(stderr, "freopen returned %s\n", f == stdout ? "the stream" : f ? "another stream" : "NULL");
    printf("printed after freopen\n");
    fflush(stdout);
}

static void restore(const char* to)
{
    fflush(stdout);
    const int fd = fileno(stdout);
    const int saved = dup(fd);
    FILE* f = freopen(to, "w", stdout);
    printf("printed while redirected\n");
    fflush(stdout);
    const int back = dup2(saved, fileno(stdout));
    close(saved);
    fprintf(stderr, "fileno %d, dup %s, freopen %s, dup2 %s\n", fd, saved > 2 ? "a descriptor" : "failed",
            f == stdout ? "the stream" : f ? "another stream" : "NULL", back == fd ? "the descriptor" : "failed");
    printf("printed after the restore\n");
    fflush(stdout);
}

static void look(void)
{
    fprintf(stderr, "stdout: fileno %d, isatty %d; stderr: fileno %d, isatty %d\n", fileno(stdout),
            isatty(fileno(stdout)), fileno(stderr), isatty(fileno(stderr)));
}

static void lines(int print)
{
    const long bytes = atol(setting("LIBRARY_BYTES", "200000"));
    const int given = atoi(setting("LIBRARY_FD", "1"));
    const int fd = !print && getenv("LIBRARY_DUP") ? dup(given) : given;
    static const char line[] = "a line a library writes to its console\n";
    for (long k = 0; k < bytes; k += sizeof line - 1) {
        if (!print) {
            if (write(fd, line, sizeof line - 1) < 0)
                break;
            continue;
        }
        FILE* stream = given == 2 ? stderr : stdout;
        fputs(line, stream);
        fflush(stream);
    }
}

static void* print_lines(void* unused)
{
    (void)unused;
    lines(1);
    return NULL;
}

static void* write_lines(void* unused)
{
    (void)unused;
    lines(0);
    return NULL;
}

/* The lines, on the caller's thread or, LIBRARY_THREAD set, on a thread of
 * the library's own that blocks every signal, which the caller joins. */
static void lines_where_asked(int print)
{
    if (!getenv("LIBRARY_THREAD")) {
        lines(print);
        return;
    }
    sigset_t all, given;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &given);
    pthread_t thread;
    const int made = pthread_create(&thread, NULL, print ? print_lines : write_lines, NULL);
    pthread_sigmask(SIG_SETMASK, &given, NULL);
    if (made == 0)
        pthread_join(thread, NULL);
}

static void act_at(const char* name)
{
    static int done = 0;
    const char* at = getenv("LIBRARY_AT");
    const char* to = getenv("LIBRARY_TO");
    const char* does = setting("LIBRARY_DOES", "");
    if (done || !at || !name || !strstr(name, at))
        return;
    done = 1;
    if (strcmp(does, "reopen") == 0 && to)
        reopen(to);
    else if (strcmp(does, "restore") == 0 && to)
        restore(to);
    else if (strcmp(does, "look") == 0)
        look();
    else if (strcmp(does, "write") == 0 || strcmp(does, "printf") == 0)
        lines_where_asked(does[0] == 'p');
}

FILE* fopen(const char* name, const char* mode)
{
    act_at(name);
    FILE* (*next)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    return next(name, mode);
}

FILE* fopen64(const char* name, const char* mode)
{
    act_at(name);
    FILE* (*next)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
    return next(name, mode);
}
