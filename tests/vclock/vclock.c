/* A virtual wall clock for tests, loaded with LD_PRELOAD.
 *
 * The process sees a wall clock that starts at VCLOCK_START (local time,
 * "YYYY-MM-DD HH:MM:SS"; the real time when unset) and advances with the
 * real monotonic clock. A program it starts continues the same clock, as
 * programs share the real one: the distance of the virtual clock from the
 * monotonic clock (which all processes share) is kept in the environment
 * as VCLOCK_OFFSET (nanoseconds), set at start and at each setting, and a
 * process that finds it there takes it instead of VCLOCK_START. Setting the clock (clock_settime,
 * settimeofday) only moves the virtual clock, so the time read afterwards is the one set, and each
 * setting is appended to the file VCLOCK_LOG, when given, as a line "YYYY-MM-DD HH:MM:SS" of local
 * time. The real setters are never called. With VCLOCK_REFUSE set and not empty every setting fails
 * with EPERM and changes nothing, as the kernel answers a process without CAP_SYS_TIME.
 *
 * Always run the program under test inside `unshare --user --map-root-user`
 * as well: there the kernel refuses to set the clock, so a library that
 * failed to load cannot change the machine's clock either.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#define NS 1000000000LL

typedef int (*clock_gettime_fn)(clockid_t, struct timespec*);

static clock_gettime_fn real_clock_gettime;
static int ready;
static long long offset_ns; /* virtual wall clock = monotonic clock + offset */

static long long monotonic_ns(void) {
    struct timespec ts;
    if (real_clock_gettime)
        real_clock_gettime(CLOCK_MONOTONIC, &ts);
    else
        syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * NS + ts.tv_nsec;
}

/* The offset for the programs this one starts. */
static void pass_on(void) {
    char text[32];
    snprintf(text, sizeof text, "%lld", offset_ns);
    setenv("VCLOCK_OFFSET", text, 1);
}

static void start(void) {
    if (ready) return;
    real_clock_gettime = (clock_gettime_fn)dlsym(RTLD_NEXT, "clock_gettime");
    const char* passed = getenv("VCLOCK_OFFSET");
    char* end = NULL;
    if (passed && *passed) {
        long long offset = strtoll(passed, &end, 10);
        if (*end == '\0') {
            offset_ns = offset;
            ready = 1;
            return;
        }
    }
    long long wall;
    const char* text = getenv("VCLOCK_START");
    struct tm when;
    memset(&when, 0, sizeof when);
    if (text && sscanf(text, "%d-%d-%d %d:%d:%d", &when.tm_year, &when.tm_mon, &when.tm_mday,
                       &when.tm_hour, &when.tm_min, &when.tm_sec) >= 3) {
        when.tm_year -= 1900;
        when.tm_mon -= 1;
        when.tm_isdst = -1;
        wall = (long long)mktime(&when) * NS;
    } else {
        struct timespec ts;
        syscall(SYS_clock_gettime, CLOCK_REALTIME, &ts);
        wall = ts.tv_sec * NS + ts.tv_nsec;
    }
    offset_ns = wall - monotonic_ns();
    ready = 1;
    pass_on();
}

__attribute__((constructor)) static void vclock_init(void) { start(); }

static long long virtual_ns(void) {
    start();
    return monotonic_ns() + offset_ns;
}

static void set_virtual(long long wall_ns) {
    start();
    offset_ns = wall_ns - monotonic_ns();
    pass_on();
    const char* log = getenv("VCLOCK_LOG");
    if (!log || !*log) return;
    time_t seconds = (time_t)(wall_ns / NS);
    struct tm local;
    char line[64];
    localtime_r(&seconds, &local);
    size_t n = strftime(line, sizeof line - 1, "%Y-%m-%d %H:%M:%S", &local);
    line[n++] = '\n';
    int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, line, n) < 0) { /* nothing to be done about it */
    }
    close(fd);
}

static int is_wall_clock(clockid_t id) {
    return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE;
}

int clock_gettime(clockid_t id, struct timespec* ts) {
    if (is_wall_clock(id)) {
        long long now = virtual_ns();
        ts->tv_sec = (time_t)(now / NS);
        ts->tv_nsec = (long)(now % NS);
        return 0;
    }
    start();
    if (real_clock_gettime) return real_clock_gettime(id, ts);
    return (int)syscall(SYS_clock_gettime, id, ts);
}

time_t time(time_t* out) {
    time_t now = (time_t)(virtual_ns() / NS);
    if (out) *out = now;
    return now;
}

int gettimeofday(struct timeval* restrict tv, void* restrict tz) {
    if (tz) memset(tz, 0, sizeof(struct timezone));
    long long now = virtual_ns();
    tv->tv_sec = (time_t)(now / NS);
    tv->tv_usec = (suseconds_t)(now % NS / 1000);
    return 0;
}

int timespec_get(struct timespec* ts, int base) {
    if (base != TIME_UTC) return 0;
    clock_gettime(CLOCK_REALTIME, ts);
    return base;
}

static int refused(void) {
    const char* refuse = getenv("VCLOCK_REFUSE");
    if (!refuse || !*refuse) return 0;
    errno = EPERM;
    return 1;
}

int clock_settime(clockid_t id, const struct timespec* ts) {
    if (refused()) return -1;
    if (id != CLOCK_REALTIME || ts->tv_nsec < 0 || ts->tv_nsec >= NS) {
        errno = id == CLOCK_REALTIME ? EINVAL : EPERM;
        return -1;
    }
    set_virtual(ts->tv_sec * NS + ts->tv_nsec);
    return 0;
}

int settimeofday(const struct timeval* tv, const struct timezone* tz) {
    (void)tz;
    if (refused()) return -1;
    if (!tv) return 0;
    if (tv->tv_usec < 0 || tv->tv_usec >= 1000000) {
        errno = EINVAL;
        return -1;
    }
    set_virtual(tv->tv_sec * NS + tv->tv_usec * 1000LL);
    return 0;
}
