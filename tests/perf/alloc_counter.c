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
 * At exit one summary goes to stderr:
 *   alloc_counter: frames F of N counted: project P, system libraries S, unresolved U
 * followed by the project's allocation sites and the system libraries' counts. */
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

/* Distinct allocation sites (project) or libraries (system), with counts. */
struct Entry {
    const void *key;
    const char *file;
    const char *symbol;
    uintptr_t offset;
    long count;
};

struct Table {
    struct Entry entries[kMaxEntries];
    int used;
    long overflow;
};

static atomic_long g_swaps;
static atomic_int g_counting;
static long g_warmup = 100;
static long g_frames = 1000;
static atomic_long g_project, g_system, g_unresolved;
static atomic_flag g_tableLock = ATOMIC_FLAG_INIT;
static struct Table g_projectSites, g_systemLibraries;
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

static void tally(struct Table *table, const void *key, const Dl_info *info, uintptr_t pc)
{
    while (atomic_flag_test_and_set(&g_tableLock)) {
    }
    int i = 0;
    while (i < table->used && table->entries[i].key != key) ++i;
    if (i == table->used && table->used < kMaxEntries) {
        struct Entry *entry = &table->entries[table->used++];
        entry->key = key;
        entry->file = info->dli_fname;
        entry->symbol = info->dli_sname;
        entry->offset = pc - (uintptr_t)info->dli_fbase;
    }
    if (i < table->used)
        ++table->entries[i].count;
    else
        ++table->overflow;
    atomic_flag_clear(&g_tableLock);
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

static void chargeAllocation(void)
{
    struct Walk walk;
    walk.depth = 0;
    _Unwind_Backtrace(collectFrame, &walk);
    for (int i = 0; i < walk.depth; ++i) {
        /* A return address points after its call; step back into it. */
        const uintptr_t pc = walk.pcs[i] - 1;
        Dl_info info;
        if (!dladdr((void *)pc, &info) || !info.dli_fname) break;
        if (isRuntime(&info)) continue;
        if (isSystemLibrary(info.dli_fname)) {
            atomic_fetch_add(&g_system, 1);
            tally(&g_systemLibraries, info.dli_fbase, &info, pc);
        } else {
            atomic_fetch_add(&g_project, 1);
            tally(&g_projectSites, (const void *)pc, &info, pc);
        }
        return;
    }
    atomic_fetch_add(&g_unresolved, 1);
}

static void noteAllocation(void)
{
    if (!atomic_load(&g_counting) || t_inside) return;
    t_inside = 1;
    chargeAllocation();
    t_inside = 0;
}

void *malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}

void *memalign(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    noteAllocation();
    void *pointer = __libc_memalign(alignment, size);
    if (!pointer) return ENOMEM;
    *result = pointer;
    return 0;
}

void *valloc(size_t size)
{
    noteAllocation();
    return __libc_valloc(size);
}

void *pvalloc(size_t size)
{
    noteAllocation();
    return __libc_pvalloc(size);
}

typedef void (*SwapFunction)(void *display, unsigned long drawable);

void glXSwapBuffers(void *display, unsigned long drawable)
{
    static SwapFunction next;
    if (!next) *(void **)&next = dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (atomic_load(&g_swaps) + 1 == g_warmup + g_frames) atomic_store(&g_counting, 0);
    next(display, drawable);
    if (atomic_fetch_add(&g_swaps, 1) + 1 == g_warmup) atomic_store(&g_counting, 1);
}

static void printTable(const char *title, const struct Table *table)
{
    for (int i = 0; i < table->used; ++i) {
        const struct Entry *entry = &table->entries[i];
        fprintf(stderr, "alloc_counter:   %s %s+0x%lx (%s): %ld\n", title, entry->file, (unsigned long)entry->offset,
                entry->symbol ? entry->symbol : "?", entry->count);
    }
    if (table->overflow > 0) fprintf(stderr, "alloc_counter:   %s elsewhere: %ld\n", title, table->overflow);
}

__attribute__((destructor)) static void allocCounterReport(void)
{
    atomic_store(&g_counting, 0);
    long counted = atomic_load(&g_swaps) - g_warmup;
    if (counted < 0) counted = 0;
    if (counted > g_frames) counted = g_frames;
    fprintf(stderr, "alloc_counter: frames %ld of %ld counted: project %ld, system libraries %ld, unresolved %ld\n",
            counted, g_frames, atomic_load(&g_project), atomic_load(&g_system), atomic_load(&g_unresolved));
    printTable("project site", &g_projectSites);
    printTable("system library", &g_systemLibraries);
}
