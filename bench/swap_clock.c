/* swap_clock.so: an LD_PRELOAD shim that times a GLUT program by its buffer
 * swaps, so that the instrument and the reference program are measured the
 * same way and neither needs code of its own for it.
 *
 *   SWAP_CLOCK_WARMUP=N (default 20): swaps left out before the measurement.
 *   SWAP_CLOCK_WARMUP_SECONDS=S: instead, the swaps of the first S seconds
 *   after the first swap are left out (a run ended from outside, by a key,
 *   after a wall-clock window, whatever its frame rate).
 *   SWAP_CLOCK_FRAMES=FILE: at exit, a frame-time log of the first 100000
 *   frames, one a line: the wall time between the swap and the one before,
 *   and the CPU time the swapping (main) thread spent in between, in ms. The
 *   second is the steadier figure where other programs load the machine.
 *
 * At exit it prints one line on stderr:
 *   swap_clock: first_swap_ms=T frames=K seconds=S fps=F cpu_ms_per_frame=C
 * T is the time from the program's start (the shim's load) to the first swap;
 * F counts the swaps after the warm-up over the wall time between the swap
 * that ended the warm-up and the last one; C is the CPU time of the whole
 * process (all its threads, the renderer's included) over the same frames,
 * the steadier figure on a machine that others load. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*SwapFunction)(void *display, unsigned long drawable);

static double g_loaded;
static double g_firstSwap = -1.0;
static double g_warmupEnd;
static double g_lastSwap;
static long g_swaps;
static long g_warmup = 20;
static double g_warmupSeconds = -1.0;
static int g_warmedUp;

enum { kMaxIntervals = 100000 };
static float g_intervals[kMaxIntervals];
static float g_threadCpu[kMaxIntervals];
static double g_lastThreadCpu;
static long g_intervalCount;

static double g_warmupEndCpu;
static double g_lastSwapCpu;

static double secondsOf(clockid_t clock)
{
    struct timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static double secondsNow(void) { return secondsOf(CLOCK_MONOTONIC); }

__attribute__((constructor)) static void swapClockLoaded(void)
{
    g_loaded = secondsNow();
    const char *warmup = getenv("SWAP_CLOCK_WARMUP");
    if (warmup) g_warmup = atol(warmup);
    if (g_warmup < 1) g_warmup = 1;
    const char *seconds = getenv("SWAP_CLOCK_WARMUP_SECONDS");
    if (seconds) {
        g_warmupSeconds = atof(seconds);
        g_warmup = LONG_MAX;  /* until the warm-up's time is over */
    }
}

void glXSwapBuffers(void *display, unsigned long drawable)
{
    static SwapFunction next;
    if (!next) *(void **)&next = dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (g_firstSwap < 0.0) g_firstSwap = secondsNow();
    next(display, drawable);
    const double now = secondsNow();
    const double cpu = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
    const double threadCpu = secondsOf(CLOCK_THREAD_CPUTIME_ID);
    if (g_swaps > 0 && g_intervalCount < kMaxIntervals) {
        g_threadCpu[g_intervalCount] = (float)((threadCpu - g_lastThreadCpu) * 1000.0);
        g_intervals[g_intervalCount++] = (float)((now - g_lastSwap) * 1000.0);
    }
    g_lastThreadCpu = threadCpu;
    ++g_swaps;
    const int warmupEnds = g_warmupSeconds >= 0.0 ? !g_warmedUp && now - g_firstSwap >= g_warmupSeconds
                                                  : g_swaps == g_warmup;
    if (warmupEnds) {
        g_warmedUp = 1;
        g_warmup = g_swaps;
        g_warmupEnd = now;
        g_warmupEndCpu = cpu;
    }
    g_lastSwap = now;
    g_lastSwapCpu = cpu;
}

__attribute__((destructor)) static void swapClockReport(void)
{
    const long frames = g_swaps > g_warmup ? g_swaps - g_warmup : 0;
    const double seconds = frames > 0 ? g_lastSwap - g_warmupEnd : 0.0;
    fprintf(stderr, "swap_clock: first_swap_ms=%.1f frames=%ld seconds=%.3f fps=%.2f cpu_ms_per_frame=%.2f\n",
            g_firstSwap < 0.0 ? -1.0 : (g_firstSwap - g_loaded) * 1000.0, frames, seconds,
            seconds > 0.0 ? (double)frames / seconds : 0.0,
            frames > 0 ? (g_lastSwapCpu - g_warmupEndCpu) * 1000.0 / (double)frames : 0.0);
    const char *log = getenv("SWAP_CLOCK_FRAMES");
    FILE *out = log ? fopen(log, "w") : NULL;
    if (!out) return;
    for (long i = 0; i < g_intervalCount; ++i) fprintf(out, "%.3f %.3f\n", g_intervals[i], g_threadCpu[i]);
    fclose(out);
}
