/*
 * Formats the tempo source into a caller's buffer for the tempo panel.
 */
#include "system_state.h"

#include <cstdio>

namespace morux {

void describeTempoSource(const SystemState &state, char *out, size_t size)
{
    switch (state.tempoSource) {
    case MORU_TEMPO_SOURCE_MIDI_CLOCK: std::snprintf(out, size, "MIDI CLOCK"); break;
    case MORU_TEMPO_SOURCE_LINK: std::snprintf(out, size, "LINK %d", state.linkPeers); break;
    // Any other source, internal included, writes an empty string.
    default: std::snprintf(out, size, "%s", ""); break;
    }
}

}  // namespace morux
