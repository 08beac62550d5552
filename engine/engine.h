// The engine: owns every table of the instrument (regions, clock, event
// lists, slots, tracks, control surface) and runs one display pass per frame.
// The GLUT callbacks reach it through one pointer (main.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display_toggles.h"
#include "engine_clock.h"
#include "event_list.h"
#include "run_options.h"
#include "screen_layout.h"

namespace morux {

class Engine {
public:
    static constexpr int kTrackCount = 16;
    static constexpr int kFeedbackSide = 512;

    Engine(int screenWidth, int screenHeight, int window, RunOptions options);

    // The one-time initialisation, in the order of the steps; ends the process
    // (status 1) when resource.txt or the screen layout cannot be read.
    void initialise();

    void display();
    void keyboard(unsigned char key, int x, int y);
    void special(int key, int x, int y);
    void mouse(int button, int state, int x, int y);
    void motion(int x, int y);

    const RenderRegions &regions() const { return regions_; }
    const DisplayToggles &toggles() const { return toggles_; }
    EngineClock &clock() { return *clock_; }

private:
    void readResourceFolderOrExit();
    void readScreenLayoutOrExit();
    void finishFrame();
    void appendFrameEvent(int32_t message);
    void reportDroppedEvents();

    int originX_ = 0, originY_ = 0;
    int screenWidth_, screenHeight_;
    int window_;
    RunOptions options_;
    std::string resourceFolder_;
    RenderRegions regions_;
    DisplayToggles toggles_;
    bool firstFrame_ = true;
    std::unique_ptr<EngineClock> clock_;
    EventList midiInEvents_;
    EventList frameEvents_;
    int framesDrawn_ = 0;
    uint32_t droppedEvents_ = 0;
    uint32_t lastDropReport_ = 0;
};

}  // namespace morux
