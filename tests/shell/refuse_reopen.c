/* A process that cannot open its own console again, for the tests of a
 * stop request while the console takes nothing: loaded before the system's
 * libraries (LD_PRELOAD), it refuses every opening of a path under
 * /proc/self/fd/ (EACCES), as the system refuses it for a pipe or a terminal
 * of another user (a run started through su, sudo -u or setpriv from
 * another user's shell). Every other opening is the system's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>

static int refused(const char* path)
{
    static const char prefix[] = "/proc/self/fd/";
    if (path == NULL || strncmp(path, prefix, sizeof prefix - 1) != 0)
        return 0;
    errno = EACCES;
    return 1;
}

typedef int (*open_call)(const char*, int, ...);
typedef int (*openat_call)(int, const char*, int, ...);
typedef int (*open_checked_call)(const char*, int);

/* The mode is read and passed on only where the caller gives one (with
 * O_CREAT or O_TMPFILE). */
static int takes_mode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

/* An interposer NAME of type TYPE that takes a mode after its flags:
 * PARAMS its parameters (ending in "int flags, ..."), ARGS the call on,
 * with the mode read. */
#define MODE_CALL(name, type, params, args)                              \
    int name params                                                      \
    {                                                                    \
        int mode = 0;                                                    \
        if (takes_mode(flags)) {                                         \
            va_list rest;                                                \
            va_start(rest, flags);                                       \
            mode = va_arg(rest, int);                                    \
            va_end(rest);                                                \
        }                                                                \
        if (refused(path))                                               \
            return -1;                                                   \
        static type next = NULL;                                         \
        if (next == NULL)                                                \
            next = (type)dlsym(RTLD_NEXT, #name);                        \
        return next args;                                                \
    }

#define OPEN_CALL(name)                                                  \
    MODE_CALL(name, open_call, (const char* path, int flags, ...),       \
              (path, flags, mode))

#define OPENAT_CALL(name)                                                \
    MODE_CALL(name, openat_call,                                         \
              (int folder, const char* path, int flags, ...),            \
              (folder, path, flags, mode))

#define OPEN_CHECKED_CALL(name)                                          \
    int name(const char* path, int flags)                                \
    {                                                                    \
        if (refused(path))                                               \
            return -1;                                                   \
        static open_checked_call next = NULL;                            \
        if (next == NULL)                                                \
            next = (open_checked_call)dlsym(RTLD_NEXT, #name);           \
        return next(path, flags);                                        \
    }

OPEN_CALL(open)
OPEN_CALL(open64)
OPENAT_CALL(openat)
OPENAT_CALL(openat64)
OPEN_CHECKED_CALL(__open_2)
OPEN_CHECKED_CALL(__open64_2)
