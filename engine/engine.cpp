#include "engine.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "event_router.h"
#include "files_in_path.h"
#include "feedback_copy.h"
#include "frei0r_kind.h"
#include "isf_kind.h"
#include "millisecond_clock.h"
#include "moruControllers.h"
#include "native_effect_kind.h"
#include "path_join.h"
#include "png_snapshot.h"
#include "resource_config.h"
#include "texture_slot.h"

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

// A screen without a layout of its own (a projector at 1280x800, a desktop
// of two heads) plays on the bundled layout of the nearest aspect, scaled;
// only a resource folder without any screen layout ends the process.
void Engine::readScreenLayoutOrExit()
{
    const LayoutSize screen{screenWidth_, screenHeight_};
    layoutSize_ = screen;
    std::string path = pathJoin(resourceFolder_, screenLayoutName(screen.width, screen.height));
    std::printf("Layout File %s\n", path.c_str());
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) {
        const FilesInPath listing(pathJoin(resourceFolder_, "screen*.lay"));
        if (const std::optional<LayoutSize> nearest = nearestLayoutSize(listing.names(), screen)) {
            layoutSize_ = *nearest;
            path = pathJoin(resourceFolder_, screenLayoutName(nearest->width, nearest->height));
            file.reset(std::fopen(path.c_str(), "r"));
        }
    }
    if (!file) {
        std::printf("Couldn't Find Moru Screen Resolution\n");
        std::fflush(stdout);
        std::exit(1);
    }
    if (!(layoutSize_ == screen))
        std::printf("Derived Screen Layout %dx%d from %s, the nearest aspect\n", screen.width, screen.height,
                    path.c_str());
    std::printf("Reading Screen Layout File \n");
    regions_ = scaleRegions(readScreenLayout(file.get()), layoutSize_, screen);
}

void Engine::initialise()
{
    readResourceFolderOrExit();
    readScreenLayoutOrExit();
    toggles_.currentRegion = 0;
    clock_ = std::make_unique<EngineClock>(millisecondsNow);
    createTextPanels();
    openMidi();
    createSlots();
    createTracks();
    createControlSurface();
    registerControlSources();
    textures_->refreshAll();
}

// Binds the MIDI library and opens its input and output; the results of the
// open calls are only printed. Without the library the frame carries only the
// panels' events.
void Engine::openMidi()
{
    midiHost_ = std::make_unique<MidiHost>();
    const int result = midiHost_->bind(MidiHost::kLibraryPath);
    if (result != 0) midiHost_.reset();
    std::printf("MIDI devices initialization %d\n", result);
    if (!midiHost_) return;
    std::printf("MIDI in devices successfully opened %d\n", midiHost_->openIn());
    std::printf("MIDI out devices successfully opened %d\n", midiHost_->openOut());
}

bool Engine::addControlSource(ControlSource *source) { return controlSources_.add(source); }

// The order of the frame list: the control surface's messages, the keyboard's,
// then the MIDI input; sources added by later work (OSC, Link, MIDI clock) go
// after these lines.
void Engine::registerControlSources()
{
    surfaceSource_ = std::make_unique<SurfaceControlSource>(*controlSurface_, toggles_);
    addControlSource(surfaceSource_.get());
    addControlSource(&keyboardSource_);
    if (midiHost_) addControlSource(midiHost_.get());
    const TempoReader tempo = [this] { return readTempo(*clock_); };
    oscSource_ = OscSource::fromEnvironment(tempo);
    addControlSource(oscSource_.get());
    linkSource_ = LinkSource::fromEnvironment(tempo);
    addControlSource(linkSource_.get());
}

// Effect kinds are asked in the order added: kinds that claim "*.so" files of
// their own (frei0r) go before the native kind, which takes every "*.so".
// ISF shaders ("*.fs") claim no name another kind takes.
void Engine::registerEffectKinds()
{
    effects_->setHostView({textures_->slots(), TextureBank::kSlotCount});
    effects_->addKind(std::make_unique<frei0r::Frei0rKind>());
    effects_->addKind(std::make_unique<NativeEffectKind>());
    effects_->addKind(std::make_unique<morux_isf::IsfKind>());
}

// Pixel sources, texture slots (with the feedback texture in slot 0 when the
// screen source is there) and the texture banks, then the effect slots and
// banks; loading lines also go to the console.
void Engine::createSlots()
{
    const ConsoleSink toConsole = [this](const char *line) { console_->pushLine(line); };
    pixelSources_.load("");
    textures_ = std::make_unique<TextureBank>();
    if (pixelSources_.hasScreenFeed()) textures_->createFeedbackSlot(kFeedbackSide);
    // The pictures come in while the first frames play (applyLoaded, loadNow).
    textures_->startScan(pixelSources_, "", toConsole);
    effects_ = std::make_unique<EffectBank>();
    registerEffectKinds();
    effects_->scan("", toConsole);
}

void Engine::createTracks()
{
    for (int i = 0; i < kTrackCount; ++i) {
        auto track = std::make_unique<Track>(i);
        track->setTables(textures_->slots(), effects_->slots());
        track->setSelected(i == 0);
        track->setTexture(0);
        trackTable_[static_cast<size_t>(i)] = track.get();
        tracks_[static_cast<size_t>(i)] = std::move(track);
    }
    for (Track *track : trackTable_) track->loadTextureRects();
    // A picture that comes in later (start-up, reload) brings its rectangle.
    textures_->setSlotChanged([this](int slot) {
        const TextureSlot &texture = textures_->slot(slot);
        const MoruTexRect rect{0, texture.smin(), texture.tmin(), texture.smax(), texture.tmax()};
        for (Track *track : trackTable_) track->setTextureRect(slot, rect);
    });
}

// The first text panel brings the shared font; a missing ascii.rgb ends the
// process in the image reader.
void Engine::createTextPanels()
{
    TextPanel::loadFont(resourceFolder_, TextureSlot::kImageDecoderPath);
    console_ = std::make_unique<TextPanel>(32, 3);
    fpsPanel_ = std::make_unique<TextPanel>(12, 1);
}

void Engine::createControlSurface()
{
    controlSurface_ = std::make_unique<ControlSurface>(originX_, originY_, screenWidth_, screenHeight_, console_.get(),
                                                       clock_.get(), trackTable_.data(), textures_->slots(),
                                                       effects_->slots(), &system_);
    controlSurface_->deriveFrom(layoutSize_.width, layoutSize_.height);
    controlSurface_->load(resourceFolder_, TextureSlot::kImageDecoderPath);
}

void Engine::drawFrameRate()
{
    char text[64];
    std::snprintf(text, sizeof text, "fps = %f", 1.0f / clock_->frameTime());
    fpsPanel_->pushLine(text);
    glViewport(0, screenHeight_ - 20, 54, 20);
    fpsPanel_->draw();
    glViewport(originX_, originY_, screenWidth_, screenHeight_);
}

// Events beyond the frame list's room are dropped; say so at most once a second.
void Engine::reportDroppedEvents()
{
    droppedEvents_ += frameEvents_.takeDropped() + keyboardSource_.takeDropped();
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
        textures_->primeMovies(pixelSources_.movieFeed());
    }
    clock_->tick();
    collectAndRouteEvents();

    const RenderRegion r = regions_.count > 0 ? regions_.regions[toggles_.currentRegion] : RenderRegion{};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(r.x, r.y, r.width, r.height);
    glEnable(GL_TEXTURE_2D);
    runTracks();
    if (toggles_.feedbackOn) copyFeedback(r);

    if (toggles_.guiShown) controlSurface_->draw();
    if (toggles_.fpsShown) drawFrameRate();
    finishFrame();
}

// One frame of control: every source delivers into the frame list in
// registration order, the list is routed, and every source sees the routed
// list (the surface for its next draw, the MIDI library's output).
void Engine::collectAndRouteEvents()
{
    reportDroppedEvents();
    frameEvents_.clear();
    controlSources_.collect(frameEvents_);
    routeEvents(frameEvents_.items(), frameEvents_.count(),
                {trackTable_.data(), kTrackCount, *clock_, system_, *console_});
    if (system_.reloadRequests > 0) {
        system_.reloadRequests = 0;
        textures_->requestReload();
    }
    controlSources_.frameRouted(frameEvents_);
    frameEvents_.clear();
}

// Every track gets this frame's clock values, the slots that show moving
// pictures and were marked since the last frame are brought up to date, then
// the tracks draw in index order.
void Engine::runTracks()
{
    for (Track *track : trackTable_) {
        ChanData &context = track->context();
        context.ChanId = track->index();
        context.bpm = clock_->bpm();
        context.beatPeriod = clock_->beatPeriod();
        context.frameTime = clock_->frameTime();
        context.time = clock_->time();
    }
    // At most one new picture uploaded a frame; while the start-up pictures
    // still come in, one a track is about to show is loaded at once.
    textures_->applyLoaded();
    if (textures_->loading())
        for (Track *track : trackTable_)
            if (track->showsTexture()) textures_->loadNow(track->textureIndex());
    textures_->updateDynamic(pixelSources_.movieFeed(), clock_->frameTime());
    for (Track *track : trackTable_) track->run();
}

// The block of the back buffer centred on the render region becomes slot 0,
// so tracks showing slot 0 see this frame's output in the next one. Only
// while slot 0 is still the feedback texture: a bank picture that took slot 0
// (no movie source) is not overwritten.
void Engine::copyFeedback(const RenderRegion &region)
{
    TextureSlot &slot = textures_->slot(0);
    if (!pixelSources_.hasScreenFeed() || slot.frame() != nullptr) return;
    const FeedbackCopy copy = copyIntoFeedback(slot, region, kFeedbackSide);
    for (Track *track : trackTable_) track->setTextureRect(0, copy.rect);
}

void Engine::finishFrame()
{
    // Wait for the GPU each frame, so that the next frame's frameTime measures
    // this frame's drawing rather than how many frames the driver queued, and
    // the effects' animation speed follows what is on screen.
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
    if (toggles_.guiShown) controlSurface_->key(key, x, screenHeight_ - y);
    constexpr unsigned char kEscape = 27;  // GLUT reports Esc as its ASCII code
    if (key == kEscape) {
        if (!options_.snapshot.empty()) writeBackBufferPng(options_.snapshot, screenWidth_, screenHeight_);
        std::fflush(stdout);
        std::exit(0);
    }
    // Through the frame list, so the console, the MIDI output and the record
    // see the restart; it takes effect when the next frame is routed.
    keyboardSource_.post(moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_TEMPO_RESTART, 127));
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

void Engine::mouse(int button, int state, int x, int y)
{
    if (toggles_.guiShown) controlSurface_->mouse(button, state, x, screenHeight_ - y);
}

void Engine::motion(int x, int y)
{
    if (toggles_.guiShown) controlSurface_->motion(x, screenHeight_ - y);
}

}  // namespace morux
