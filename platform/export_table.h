// Tables of a library interface's exports, generated from the export lists of
// include/ (MORU_EFFECT_EXPORTS, MORU_MIDI_EXPORTS, ...: X(name, type) in the
// order the host looks them up), so that a host binds exactly the names,
// types and order its public header declares:
//
//   struct MidiExports { MORU_MIDI_EXPORTS(MORUX_EXPORT_POINTER) };
//   MidiExports table;
//   const bool all = MORUX_BIND_EXPORTS(library, table, MORU_MIDI_EXPORTS);
//
// A table member has the export's own name (table.FrameMidiIn).
#pragma once

#include "dynamic_library.h"

#define MORUX_EXPORT_POINTER(name, type) type name = nullptr;
#define MORUX_BIND_ONE_EXPORT(name, type) &&morux_library_.bind(#name, morux_table_.name)

// True when every export of list was found; binding stops at the first one
// missing (the members after it stay null).
#define MORUX_BIND_EXPORTS(library, table, list)                                                      \
    ([](const morux::DynamicLibrary &morux_library_, auto &morux_table_) {                            \
        return true list(MORUX_BIND_ONE_EXPORT);                                                      \
    }((library), (table)))

// The name of an export, from a list of one: MORU_IMG_DECODE_EXPORTS(MORUX_EXPORT_NAME).
#define MORUX_EXPORT_NAME(name, type) #name
