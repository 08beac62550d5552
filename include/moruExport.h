/* Export marker for the plain C functions that morux binds by name with dlsym.
 * Plug-in libraries are built with -fvisibility=hidden; only names marked
 * EXPORT are visible. */
#ifndef MORU_EXPORT_H
#define MORU_EXPORT_H

#ifdef __cplusplus
#define MORU_EXTERN_C extern "C"
#else
#define MORU_EXTERN_C
#endif

#define EXPORT MORU_EXTERN_C __attribute__((visibility("default")))

#endif
