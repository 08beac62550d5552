/* The export marker and the interface conventions shared by every public
 * header of morux.
 *
 * Version MORU_EXPORT_VERSION
 *   1  EXPORT: a plain C function visible under its undecorated name.
 *   2  MORU_EXPORT, the prefixed name; EXPORT stays as an alias of it unless
 *      MORU_NO_UNPREFIXED_EXPORT is defined before the first include.
 *      MORU_CHECK_EXPORT, the compile-time check of a prototype against its
 *      binding type.
 *
 * The four library interfaces (moruChanData.h: effects; moruMidiEvents.h: the
 * MIDI library; moruPixelFrame.h: pixel sources; moruImgDecode.h: the image
 * reader) each state in their header:
 *   - a version macro MORU_..._VERSION and its change list;
 *   - every export as a prototype with its exact name, and a list
 *     MORU_..._EXPORTS(X) of X(name, binding type) in the order morux looks
 *     the exports up. morux binds from that list, and the prototypes are
 *     checked against the binding types where the header is compiled, so
 *     names, types and order cannot drift apart;
 *   - who allocates and frees every buffer that crosses the interface;
 *   - which thread calls what;
 *   - what a library must ignore for forward compatibility.
 *
 * Libraries are loaded with dlopen and their exports found with dlsym: build
 * them with -fvisibility=hidden and mark only the exports with MORU_EXPORT. */
#ifndef MORU_EXPORT_H
#define MORU_EXPORT_H

#define MORU_EXPORT_VERSION 2

#ifdef __cplusplus
#define MORU_EXTERN_C extern "C"
#else
#define MORU_EXTERN_C
#endif

#define MORU_EXPORT MORU_EXTERN_C __attribute__((visibility("default")))

/* Plug-in sources written against version 1 keep building. */
#ifndef MORU_NO_UNPREFIXED_EXPORT
#define EXPORT MORU_EXPORT
#endif

/* MORU_CHECK_EXPORT(name, type): fails to compile unless the prototype of
 * export name has exactly the binding type. Used with the export lists:
 * MORU_EFFECT_EXPORTS(MORU_CHECK_EXPORT). */
#ifdef __cplusplus
#include <type_traits>
#define MORU_CHECK_EXPORT(name, type) \
    static_assert(std::is_same<decltype(&name), type>::value, "export " #name " has the type " #type);
#else
#define MORU_CHECK_EXPORT(name, type) \
    _Static_assert(__builtin_types_compatible_p(__typeof__(&name), type), "export " #name " has the type " #type);
#endif

#endif
