// What the fake test pixel source counts, read back by the tests through its
// extra export fakeSourceLog.
#pragma once

struct FakeSourceLog {
    int initializeCalls = 0;
    int initializeArgument = -1;
    int openCalls = 0;
    int playCalls = 0;
    int updateCalls = 0;
    float lastFrameTime = -1.0f;
};

using FakeSourceLogFn = const FakeSourceLog *(*)(void);
