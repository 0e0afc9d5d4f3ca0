// Measures a windowed run from outside the game, the same way for any build: every
// SDL_RenderPresent is timed (the gap since the last one, and how much of that gap was spent
// asleep in SDL_Delay), and the peak resident memory is read at exit. Loaded with LD_PRELOAD;
// writes one line per presented frame ("gap_ms sleep_ms") to $FRAME_PROBE_OUT, and a last line
// "peak_kb N", and "first_ms N": the time from the program's start to its first present.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*present_fn)(void*);
typedef void (*delay_fn)(unsigned);

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static double* gaps;
static double* sleeps;
static size_t n, cap;
static double last = -1, slept, started = -1, first = -1;

__attribute__((constructor)) static void start(void) { started = now_ms(); }

static void add(double gap, double sl) {
    if (n == cap) {
        cap = cap ? cap * 2 : 8192;
        gaps = realloc(gaps, cap * sizeof *gaps);
        sleeps = realloc(sleeps, cap * sizeof *sleeps);
    }
    gaps[n] = gap;
    sleeps[n] = sl;
    ++n;
}

void SDL_RenderPresent(void* r) {
    static present_fn real;
    if (!real) real = (present_fn)dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(r);
    double t = now_ms();
    if (last >= 0) add(t - last, slept);
    else first = t - started;
    last = t;
    slept = 0;
}

void SDL_Delay(unsigned ms) {
    static delay_fn real;
    if (!real) real = (delay_fn)dlsym(RTLD_NEXT, "SDL_Delay");
    double t0 = now_ms();
    real(ms);
    slept += now_ms() - t0;
}

__attribute__((destructor)) static void write_out(void) {
    const char* path = getenv("FRAME_PROBE_OUT");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    for (size_t i = 0; i < n; ++i) fprintf(f, "%.3f %.3f\n", gaps[i], sleeps[i]);
    long kb = 0;
    FILE* s = fopen("/proc/self/status", "r");
    if (s) {
        char line[256];
        while (fgets(line, sizeof line, s))
            if (strncmp(line, "VmHWM:", 6) == 0) kb = atol(line + 6);
        fclose(s);
    }
    fprintf(f, "peak_kb %ld\n", kb);
    fprintf(f, "first_ms %.1f\n", first);
    fclose(f);
}
