// The call record that the fake test effect keeps, read back by the tests
// through the extra exports fakeEffectCalls and fakeEffectInits.
#pragma once

constexpr int kFakeEffectMaxCalls = 64;

struct FakeEffectCall {
    char kind;  // 'r' reset, 'f' finish, 's' sim, 'd' draw
    int chanId;
    float mixVolume;
};

using FakeEffectCallsFn = const FakeEffectCall *(*)(int *count);
using FakeEffectInitsFn = int (*)(void);
