/*
 * Unpacks each 32-bit word as status in the low byte, controller in the next byte and value in the
 * third. For every control change, each route listening to that controller stores the value byte
 * in the chosen record and then calls the effect back.
 */
#include "control_decoding.h"

namespace morux_effect {

void decodeControlChanges(const int32_t *msg, int msglen, int chanId, Table<ControllerRoute> routes,
                          ParamBlockHead *const (&records)[kChannelCount], ControlArrived arrived)
{
    for (int i = 0; i < msglen; ++i) {
        const uint32_t word = static_cast<uint32_t>(msg[i]);
        const uint32_t status = word & 0xFF;
        const uint32_t controller = (word >> 8) & 0xFF;
        const unsigned char value = static_cast<unsigned char>((word >> 16) & 0x7F);
        if ((status & 0xF0) != 0xB0)
            continue;
        for (const ControllerRoute &route : routes) {
            if (route.controller != controller)
                continue;
            // ChanId writes w[chanId] whatever the message says; MessageChannel takes the status
            // low nibble, so status 0xB3 writes record 3.
            const int channel = route.target == RecordTarget::ChanId ? chanId : static_cast<int>(status & 0x0F);
            ParamBlockHead &record = *records[channel];
            record.ParamVal[route.index] = value;
            arrived(record, route.index);
        }
    }
}

}  // namespace morux_effect
