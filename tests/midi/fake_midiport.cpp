// A stand-in MIDI library for the host's tests: its input is set by the test,
// its output is kept for the test to read. Built three times: complete,
// without "InitializeMidiIn", and without "CloseMidiOut".
#include <cstddef>
#include <cstring>

#include "moruMidiEvents.h"

namespace {
int32_t input[MORU_MAX_EVENTS];
int32_t inputCount = 0;
int32_t output[MORU_MAX_EVENTS];
int32_t outputCount = 0;

size_t roomFor(int32_t count) { return static_cast<size_t>(count <= 0 ? 0 : count > MORU_MAX_EVENTS ? MORU_MAX_EVENTS : count); }
}  // namespace

// FrameMidiIn hands out these messages and answers with count, even a count
// beyond the list's room or below 0 (a faulty library).
MORU_EXPORT void FakeSetInput(const int32_t *messages, int32_t count)
{
    if (messages) std::memcpy(input, messages, sizeof(int32_t) * roomFor(count));
    inputCount = count;
}
// What the last FrameMidiOut was given.
MORU_EXPORT int32_t FakeLastOutput(int32_t *messages)
{
    std::memcpy(messages, output, sizeof(int32_t) * roomFor(outputCount));
    return outputCount;
}

#ifndef FAKE_WITHOUT_INITIALIZE_MIDI_IN
MORU_EXPORT int InitializeMidiIn(MidiEventList *) { return 0; }
#endif
MORU_EXPORT int InitializeMidiOut(MidiEventList *) { return 0; }
MORU_EXPORT int OpenMidiIn(MidiEventList *) { return 0; }
MORU_EXPORT int OpenMidiOut(MidiEventList *) { return 7; }
MORU_EXPORT int FrameMidiIn(MidiEventList *list)
{
    std::memcpy(list->items, input, sizeof(int32_t) * roomFor(inputCount));
    list->count = inputCount;
    return 0;
}
MORU_EXPORT int FrameMidiOut(MidiEventList *list)
{
    outputCount = list->count;
    std::memcpy(output, list->items, sizeof(int32_t) * roomFor(list->count));
    return 0;
}
MORU_EXPORT int CloseMidiIn(MidiEventList *) { return 0; }
#ifndef FAKE_WITHOUT_CLOSE_MIDI_OUT
MORU_EXPORT int CloseMidiOut(MidiEventList *) { return 0; }
#endif
MORU_EXPORT int FinalizeMidiIn(MidiEventList *) { return 0; }
MORU_EXPORT int FinalizeMidiOut(MidiEventList *) { return 0; }
