// The control surface as the engine sees it: what the engine calls on it each
// frame and on each input event. gui/ implements it (ControlSurface) and the
// program hands the engine a factory for it (engine/main.cpp), so the engine
// library neither links nor includes gui/. An engine without a factory (the
// offline render, tests) runs with no surface.
//
// Threads: every call comes from the GLUT main thread, inside display() or an
// input callback, with the engine's GL context current.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "moruMidiEvents.h"

namespace morux {

class EngineClock;
class moruEffect;
class TextPanel;
class TextureSlot;
class Track;
struct SystemState;

class SurfaceHooks {
public:
    virtual ~SurfaceHooks() = default;

    // Appends the messages the surface produced since the last frame to the
    // frame list (the surface changes the show only through these).
    virtual void collectEvents(MidiEventList &out) = 0;
    // The routed frame, for the surface's next draw.
    virtual void receiveEvents(const MidiEventList &frame) = 0;
    // Draws over the output, viewport and GL state as display() leaves them.
    virtual void draw() = 0;
    // Input in window pixels with the origin lower left (the engine turns
    // GLUT's y around); GLUT's button and state codes.
    virtual void mouse(int button, int state, int x, int y) = 0;
    virtual void motion(int x, int y) = 0;
    virtual void key(unsigned char key, int x, int y) = 0;
};

// What the engine gives a new surface: the screen, the size its layouts were
// made for, and its tables. The tables are the engine's, not owned, and live
// as long as the surface; the surface reads them to draw and must change the
// show only through collectEvents.
struct SurfaceTables {
    int x = 0, y = 0, width = 0, height = 0;
    int layoutWidth = 0, layoutHeight = 0;
    std::string resourceFolder;
    std::string decoderPath;  // the image reader library its skins load through
    TextPanel *console = nullptr;
    EngineClock *clock = nullptr;
    Track *const *tracks = nullptr;
    TextureSlot *textureSlots = nullptr;
    moruEffect *effectSlots = nullptr;
    SystemState *system = nullptr;
};

using SurfaceFactory = std::function<std::unique_ptr<SurfaceHooks>(const SurfaceTables &tables)>;

}  // namespace morux
