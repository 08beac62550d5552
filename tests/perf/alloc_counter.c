/* alloc_counter.so: an LD_PRELOAD shim that counts the heap allocations made
 * by the project's own code during a window of display passes, without any
 * hook in the program.
 *
 * The window is marked by the program's buffer swaps: counting starts when
 * swap number MORUX_ALLOC_WARMUP (default 100) returns and ends when swap
 * number MORUX_ALLOC_WARMUP + MORUX_ALLOC_FRAMES (default 1000) is entered, so
 * it holds exactly MORUX_ALLOC_FRAMES whole display passes.
 *
 * Every malloc, calloc, realloc, memalign, posix_memalign, aligned_alloc,
 * valloc and pvalloc in the window (operator new reaches malloc) is charged
 * to the innermost caller on its stack that is not the C runtime (libc, the
 * C++ runtime, the unwinder, the loader): when that caller lies in a system
 * library (/usr/lib, /lib: Mesa, GLX, X11, freeglut, FFmpeg) the allocation
 * is that library's; anything else (the program, morulib/ and effect bank
 * libraries) is the project's. So an allocation the project makes through
 * libc (strdup, fopen) counts, and one that Mesa makes inside a GL call does
 * not. Stacks are walked with the unwinder's tables (no frame pointers needed).
 *
 * Only the thread that swaps the buffers (the display pass) is charged: the
 * rule is that the display pass allocates nothing, while threads of their own
 * (Link's network threads, a server thread) allocate as they need. What
 * other threads allocate in the window is counted and reported alone.
 *
 * At exit one summary goes to stderr:
 *   alloc_counter: frames F of N counted: project P, system libraries S, unresolved U, other threads T
 * followed by the project's allocation sites, if any. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unwind.h>

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *pointer, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);
extern void *__libc_valloc(size_t size);
extern void *__libc_pvalloc(size_t size);

enum { kMaxDepth = 48, kMaxEntries = 24 };

/* Distinct allocation sites of the project, with counts. */
struct Site {
    uintptr_t pc;
    const char *file;
    const char *symbol;
    uintptr_t offset;
    long count;
};

enum Class { kUnknown, kRuntime, kSystem, kProject };
enum { kCacheBits = 14 };

static atomic_long g_swaps;
static atomic_int g_counting;
static long g_warmup = 100;
static long g_frames = 1000;
static atomic_long g_project, g_system, g_unresolved, g_otherThreads;
/* Set on the thread that swaps the buffers, at its first swap. */
static _Thread_local int t_display;
static atomic_flag g_sitesLock = ATOMIC_FLAG_INIT;
static struct Site g_sites[kMaxEntries];
static int g_sitesUsed;
static long g_sitesOverflow;
/* Code address to class, so that each address is looked up once: pc << 2 | class. */
static _Atomic uint64_t g_classes[1 << kCacheBits];
static const void *g_selfBase;
static _Thread_local int t_inside;

static long environmentNumber(const char *name, long fallback)
{
    const char *text = getenv(name);
    return text && atol(text) > 0 ? atol(text) : fallback;
}

__attribute__((constructor)) static void allocCounterLoaded(void)
{
    g_warmup = environmentNumber("MORUX_ALLOC_WARMUP", g_warmup);
    g_frames = environmentNumber("MORUX_ALLOC_FRAMES", g_frames);
    Dl_info self;
    if (dladdr(&g_swaps, &self)) g_selfBase = self.dli_fbase;
}

static void tallyProjectSite(uintptr_t pc)
{
    while (atomic_flag_test_and_set(&g_sitesLock)) {
    }
    int i = 0;
    while (i < g_sitesUsed && g_sites[i].pc != pc) ++i;
    if (i == g_sitesUsed && g_sitesUsed < kMaxEntries) {
        Dl_info info;
        struct Site *site = &g_sites[g_sitesUsed++];
        site->pc = pc;
        if (dladdr((void *)pc, &info)) {
            site->file = info.dli_fname;
            site->symbol = info.dli_sname;
            site->offset = pc - (uintptr_t)info.dli_fbase;
        }
    }
    if (i < g_sitesUsed)
        ++g_sites[i].count;
    else
        ++g_sitesOverflow;
    atomic_flag_clear(&g_sitesLock);
}

static const char *baseName(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

/* The C runtime is passed over: its allocations are made for its caller. */
static int isRuntime(const Dl_info *info)
{
    static const char *const runtime[] = {"libc.so", "libstdc++.so", "libgcc_s.so", "ld-linux", "libm.so"};
    if (info->dli_fbase == g_selfBase) return 1;
    const char *name = baseName(info->dli_fname ? info->dli_fname : "");
    for (size_t i = 0; i < sizeof runtime / sizeof runtime[0]; ++i)
        if (strncmp(name, runtime[i], strlen(runtime[i])) == 0) return 1;
    return 0;
}

static int isSystemLibrary(const char *path)
{
    static const char *const folders[] = {"/usr/lib/", "/usr/lib64/", "/lib/", "/lib64/", "linux-vdso"};
    for (size_t i = 0; i < sizeof folders / sizeof folders[0]; ++i)
        if (strncmp(path, folders[i], strlen(folders[i])) == 0) return 1;
    return 0;
}

struct Walk {
    uintptr_t pcs[kMaxDepth];
    int depth;
};

static _Unwind_Reason_Code collectFrame(struct _Unwind_Context *context, void *argument)
{
    struct Walk *walk = argument;
    if (walk->depth >= kMaxDepth) return _URC_END_OF_STACK;
    walk->pcs[walk->depth++] = _Unwind_GetIP(context);
    return _URC_NO_REASON;
}

static enum Class lookUpClass(uintptr_t pc)
{
    Dl_info info;
    if (!dladdr((void *)pc, &info) || !info.dli_fname) return kUnknown;
    if (isRuntime(&info)) return kRuntime;
    return isSystemLibrary(info.dli_fname) ? kSystem : kProject;
}

static enum Class classOf(uintptr_t pc)
{
    const size_t mask = (1u << kCacheBits) - 1;
    const size_t home = (size_t)((pc * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits));
    for (size_t probe = 0; probe < 8; ++probe) {
        const uint64_t entry = atomic_load_explicit(&g_classes[(home + probe) & mask], memory_order_relaxed);
        if (entry == 0) break;
        if (entry >> 2 == pc) return (enum Class)(entry & 3);
    }
    const enum Class found = lookUpClass(pc);
    for (size_t probe = 0; probe < 8; ++probe) {
        uint64_t empty = 0;
        if (atomic_compare_exchange_strong(&g_classes[(home + probe) & mask], &empty, (uint64_t)pc << 2 | found))
            break;
    }
    return found;
}

static void charge(enum Class found, uintptr_t pc)
{
    if (found == kSystem) {
        atomic_fetch_add(&g_system, 1);
    } else if (found == kProject) {
        atomic_fetch_add(&g_project, 1);
        tallyProjectSite(pc);
    } else {
        atomic_fetch_add(&g_unresolved, 1);
    }
}

/* The immediate caller decides unless it is the runtime; then the stack is
 * walked to the first caller that is not. */
static void chargeAllocation(uintptr_t caller)
{
    /* A return address points after its call; step back into it. */
    const enum Class direct = classOf(caller - 1);
    if (direct == kSystem || direct == kProject) {
        charge(direct, caller - 1);
        return;
    }
    struct Walk walk;
    walk.depth = 0;
    _Unwind_Backtrace(collectFrame, &walk);
    for (int i = 0; i < walk.depth; ++i) {
        const uintptr_t pc = walk.pcs[i] - 1;
        const enum Class found = classOf(pc);
        if (found == kRuntime) continue;
        charge(found, pc);
        return;
    }
    atomic_fetch_add(&g_unresolved, 1);
}

static void noteAllocation(void *caller)
{
    if (!atomic_load(&g_counting) || t_inside) return;
    if (!t_display) {
        atomic_fetch_add(&g_otherThreads, 1);
        return;
    }
    t_inside = 1;
    chargeAllocation((uintptr_t)caller);
    t_inside = 0;
}

void *malloc(size_t size)
{
    noteAllocation(__builtin_return_address(0));
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    noteAllocation(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size)
{
    noteAllocation(__builtin_return_address(0));
    return __libc_realloc(pointer, size);
}

void *memalign(size_t alignment, size_t size)
{
    noteAllocation(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    noteAllocation(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    noteAllocation(__builtin_return_address(0));
    void *pointer = __libc_memalign(alignment, size);
    if (!pointer) return ENOMEM;
    *result = pointer;
    return 0;
}

void *valloc(size_t size)
{
    noteAllocation(__builtin_return_address(0));
    return __libc_valloc(size);
}

void *pvalloc(size_t size)
{
    noteAllocation(__builtin_return_address(0));
    return __libc_pvalloc(size);
}

typedef void (*SwapFunction)(void *display, unsigned long drawable);

void glXSwapBuffers(void *display, unsigned long drawable)
{
    static SwapFunction next;
    if (!next) *(void **)&next = dlsym(RTLD_NEXT, "glXSwapBuffers");
    t_display = 1;
    if (atomic_load(&g_swaps) + 1 == g_warmup + g_frames) atomic_store(&g_counting, 0);
    next(display, drawable);
    if (atomic_fetch_add(&g_swaps, 1) + 1 == g_warmup) atomic_store(&g_counting, 1);
}

__attribute__((destructor)) static void allocCounterReport(void)
{
    atomic_store(&g_counting, 0);
    long counted = atomic_load(&g_swaps) - g_warmup;
    if (counted < 0) counted = 0;
    if (counted > g_frames) counted = g_frames;
    fprintf(stderr,
            "alloc_counter: frames %ld of %ld counted: project %ld, system libraries %ld, unresolved %ld, "
            "other threads %ld\n",
            counted, g_frames, atomic_load(&g_project), atomic_load(&g_system), atomic_load(&g_unresolved),
            atomic_load(&g_otherThreads));
    for (int i = 0; i < g_sitesUsed; ++i)
        fprintf(stderr, "alloc_counter:   project site %s+0x%lx (%s): %ld\n", g_sites[i].file ? g_sites[i].file : "?",
                (unsigned long)g_sites[i].offset, g_sites[i].symbol ? g_sites[i].symbol : "?", g_sites[i].count);
    if (g_sitesOverflow > 0) fprintf(stderr, "alloc_counter:   project sites elsewhere: %ld\n", g_sitesOverflow);
}
