#include "engine.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "millisecond_clock.h"
#include "path_join.h"
#include "png_snapshot.h"
#include "resource_config.h"

namespace morux {

Engine::Engine(int screenWidth, int screenHeight, int window, RunOptions options)
    : screenWidth_(screenWidth), screenHeight_(screenHeight), window_(window), options_(std::move(options))
{
}

void Engine::readResourceFolderOrExit()
{
    const ResourceFolder found = readResourceFolder("resource.txt");
    if (found.folder.empty()) {
        std::fprintf(stderr, "Cannot read resource.txt: %s\n", found.error.c_str());
        std::exit(1);
    }
    resourceFolder_ = found.folder;
}

void Engine::readScreenLayoutOrExit()
{
    const std::string path = pathJoin(resourceFolder_, screenLayoutName(screenWidth_, screenHeight_));
    std::printf("Layout File %s\n", path.c_str());
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) {
        std::printf("Couldn't Find Moru Screen Resolution\n");
        std::fflush(stdout);
        std::exit(1);
    }
    std::printf("Reading Screen Layout File \n");
    regions_ = readScreenLayout(file.get());
}

void Engine::initialise()
{
    readResourceFolderOrExit();
    readScreenLayoutOrExit();
    toggles_.currentRegion = 0;
    clock_ = std::make_unique<EngineClock>(millisecondsNow);
}

void Engine::appendFrameEvent(int32_t message)
{
    if (!frameEvents_.push(message)) ++droppedEvents_;
}

// Events beyond the frame list's room are dropped; say so at most once a second.
void Engine::reportDroppedEvents()
{
    if (droppedEvents_ == 0) return;
    const uint32_t now = millisecondsNow();
    if (lastDropReport_ != 0 && now - lastDropReport_ < 1000u) return;
    std::fprintf(stderr, "morux: %u MIDI events dropped, more than %d in one frame\n", droppedEvents_,
                 MORU_MAX_EVENTS);
    droppedEvents_ = 0;
    lastDropReport_ = now;
}

void Engine::display()
{
    glutSetWindow(window_);
    if (firstFrame_) {
        firstFrame_ = false;
    }
    clock_->tick();
    reportDroppedEvents();
    frameEvents_.clear();

    const RenderRegion r = regions_.count > 0 ? regions_.regions[toggles_.currentRegion] : RenderRegion{};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(r.x, r.y, r.width, r.height);
    glEnable(GL_TEXTURE_2D);

    finishFrame();
}

void Engine::finishFrame()
{
    glFinish();
    ++framesDrawn_;
    const bool lastFrame = options_.frames > 0 && framesDrawn_ >= options_.frames;
    if (lastFrame) {
        if (!options_.snapshot.empty() && !writeBackBufferPng(options_.snapshot, screenWidth_, screenHeight_))
            std::exit(1);
        std::fflush(stdout);
        std::exit(0);
    }
    glutSwapBuffers();
}

void Engine::keyboard(unsigned char key, int x, int y)
{
    if (key == 27) {
        if (!options_.snapshot.empty()) writeBackBufferPng(options_.snapshot, screenWidth_, screenHeight_);
        std::fflush(stdout);
        std::exit(0);
    }
    clock_->restart();
}

static SpecialKey specialKeyOf(int key)
{
    switch (key) {
    case GLUT_KEY_F12: return SpecialKey::F12;
    case GLUT_KEY_HOME: return SpecialKey::Home;
    case GLUT_KEY_END: return SpecialKey::End;
    case GLUT_KEY_INSERT: return SpecialKey::Insert;
    default: return SpecialKey::Other;
    }
}

void Engine::special(int key, int x, int y) { toggles_.press(specialKeyOf(key), regions_.count); }

void Engine::mouse(int button, int state, int x, int y) {}

void Engine::motion(int x, int y) {}

}  // namespace morux
