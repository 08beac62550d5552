#include "engine.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
#include "swap_control.h"
#include "resource_config.h"
#include "set_file.h"
#include "texture_slot.h"

namespace morux {

namespace {

constexpr uint32_t kAutosaveMilliseconds = 60000;
constexpr char kSetsFolder[] = "sets";

// The fixed show time per frame, with one line when MORUX_FRAME_MS is set but
// not 1 to 1000.
uint32_t frameMillisecondsChecked()
{
    const uint32_t milliseconds = frameMillisecondsFromEnvironment();
    const char *text = std::getenv("MORUX_FRAME_MS");
    if (milliseconds == 0 && text && *text)
        std::fprintf(stderr, "morux: MORUX_FRAME_MS=%s is not 1 to 1000 milliseconds; the clock runs on the timer\n",
                     text);
    return milliseconds;
}

}  // namespace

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

// The offline render's one region: the whole picture, the surface hidden.
void Engine::useWholeOutput()
{
    layoutSize_ = {screenWidth_, screenHeight_};
    regions_.count = 1;
    regions_.regions[0] = {0, 0, screenWidth_, screenHeight_};
    toggles_.guiShown = false;
}

void Engine::initialise()
{
    readResourceFolderOrExit();
    if (rendering()) useWholeOutput();
    else readScreenLayoutOrExit();
    toggles_.currentRegion = 0;
    frameMilliseconds_ = frameMillisecondsChecked();
    clock_ = std::make_unique<EngineClock>([this] { return showMilliseconds(); });
    if (rendering()) clock_->followFrames(options_.renderFps);
    createTextPanels();
    if (!rendering()) openMidi();
    createSlots();
    createTracks();
    if (!rendering()) {
        createControlSurface();
        createSets();
        registerControlSources();
        openCamera();
    }
    textures_->refreshAll();
    outputs_ = std::make_unique<LiveOutputs>(OutputOptions{options_.record, options_.outputCodec, options_.stream},
                                             screenWidth_, screenHeight_);
    system_.recordOn = !options_.record.empty();
    system_.streamOn = !options_.stream.empty();
    if (!rendering()) startFramePacing();
}

// --v4l2 DEVICE: the camera takes the size of the largest region (the one the
// show is projected in); a smaller region shown is scaled up to it on the
// camera's thread. Without the device the show plays on, after one line.
void Engine::openCamera()
{
    if (options_.v4l2Device.empty()) return;
    RenderRegion largest{};
    for (int i = 0; i < regions_.count; ++i) {
        const RenderRegion &r = regions_.regions[static_cast<size_t>(i)];
        if (r.width * r.height > largest.width * largest.height) largest = r;
    }
    std::string error;
    camera_ = CameraOutput::open(options_.v4l2Device, largest.width, largest.height,
                                 static_cast<size_t>(largest.width) * static_cast<size_t>(largest.height), &error);
    if (camera_) {
        cameraReadback_ = std::make_unique<CameraReadback>(*camera_);
        std::printf("Camera output %s: YUYV %dx%d\n", options_.v4l2Device.c_str(), camera_->width(),
                    camera_->height());
    } else {
        std::fprintf(stderr, "morux: %s; the show plays without it\n", error.c_str());
    }
}

// The region just drawn, read back without waiting; the picture read three
// frames earlier goes to the camera's thread, dropped (and counted) when
// the device is still busy with the pictures before.
void Engine::sendToCamera(const RenderRegion &region)
{
    glReadBuffer(GL_BACK);
    cameraReadback_->read(region.x, region.y, region.width, region.height);
    const uint32_t now = millisecondsNow();
    if (now - lastCameraReport_ < 1000u) return;
    lastCameraReport_ = now;
    const uint32_t dropped = camera_->takeDropped(), failed = camera_->takeWriteErrors();
    if (dropped + failed > 0)
        std::fprintf(stderr, "morux: camera output %s: %u frames dropped (device busy), %u writes failed\n",
                     options_.v4l2Device.c_str(), dropped, failed);
}

// Vertical sync where the driver offers it (tear-free on a projector), off
// with --no-vsync; then the frame cap the options and the driver's answer
// give (engine/frame_pacer.h).
void Engine::startFramePacing()
{
    const SwapControl swap = setSwapInterval(options_.vsync ? 1 : 0);
    const int cap = frameCapFor(options_.maxFps, options_.vsync, swap.vsyncOn);
    pacer_ = FramePacer(cap, options_.vsync && swap.vsyncOn);
    std::printf("Vertical sync %s (%s), frame cap %s%s\n", swap.vsyncOn ? "on" : "off",
                swap.extension ? swap.extension : "no swap control", cap > 0 ? std::to_string(cap).c_str() : "none",
                cap > 0 ? " fps" : "");
}

// After the swap: sleep to the next frame's deadline when a cap applies.
void Engine::paceFrame()
{
    const int64_t deadline = pacer_.deadlineAfterSwap(monotonicNanoseconds());
    if (pacer_.takeFellBack())
        std::printf("Vertical sync on, but the swaps do not wait for the display: frame cap %d fps\n",
                    pacer_.capFps());
    if (deadline >= 0) sleepUntil(deadline);
}

uint32_t Engine::showMilliseconds() const { return frameMilliseconds_ > 0 ? showTime_ : millisecondsNow(); }

// The defaults stand when the set given cannot be read: one line says why.
void Engine::createSets()
{
    setStore_ = std::make_unique<SetStore>(kSetsFolder);
    setSource_ = std::make_unique<SetControlSource>(effects_->slots(), textures_->slots(), setStore_.get());
    setSource_->setTextureLoader([this](int slot) { textures_->loadNow(slot); });
    lastAutosave_ = millisecondsNow();
    if (options_.set.empty()) return;
    const SetFileRead read = readSetFile(options_.set);
    if (!read.readable) {
        std::fprintf(stderr, "morux: cannot read set %s (%s); starting with the default show\n", options_.set.c_str(),
                     read.error.c_str());
        return;
    }
    reportMalformedSetLines(options_.set, read);
    setSource_->queue(read.messages.data(), static_cast<int>(read.messages.size()), options_.set.c_str());
    std::printf("morux: set %s: %zu messages\n", options_.set.c_str(), read.messages.size());
}

void Engine::saveSet(SetStore::SaveKind kind)
{
    takeSetSnapshot({trackTable_.data(), kTrackCount, effects_->slots(), textures_->slots(), *clock_, system_},
                    setSnapshot_);
    setStore_->save(kind, setSnapshot_.messages.data(), setSnapshot_.count);
}

// After routing, so a save holds the frame's changes and a load opens a
// later frame. An offline render has no set store: a script's requests are
// routed (the record keeps them) and dropped here.
void Engine::actOnSetRequests()
{
    if (!setStore_) {
        system_.setSaveAsked = false;
        system_.setLoadStep = 0;
        return;
    }
    if (system_.setSaveAsked) saveSet(SetStore::SaveKind::Timed);
    if (system_.setLoadStep != 0) setStore_->askLoad(system_.setLoadStep);
    system_.setSaveAsked = false;
    system_.setLoadStep = 0;
    const uint32_t now = millisecondsNow();
    if (now - lastAutosave_ >= kAutosaveMilliseconds) {
        lastAutosave_ = now;
        saveSet(SetStore::SaveKind::Autosave);
    }
    if (const uint32_t replaced = setStore_->takeReplacedSaves())
        std::fprintf(stderr, "morux: %u set saves replaced by newer ones before they were written\n", replaced);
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
    if (controlSurface_) {
        surfaceSource_ = std::make_unique<SurfaceControlSource>(*controlSurface_, toggles_);
        addControlSource(surfaceSource_.get());
    }
    addControlSource(&keyboardSource_);
    if (midiHost_) addControlSource(midiHost_.get());
    const TempoReader tempo = [this] { return readTempo(*clock_); };
    oscSource_ = OscSource::fromEnvironment(tempo);
    addControlSource(oscSource_.get());
    linkSource_ = LinkSource::fromEnvironment(tempo);
    addControlSource(linkSource_.get());
    tempoAnnouncer_ = std::make_unique<TempoAnnouncer>(*clock_);
    addControlSource(tempoAnnouncer_.get());
    addControlSource(setSource_.get());
    // Last, so that it sees every other source's messages of the frame.
    transitionSource_ = std::make_unique<TransitionSource>(trackTable_.data(), kTrackCount, *clock_);
    addControlSource(transitionSource_.get());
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
    // Fitted and filled pictures are shaped for the screen's aspect.
    if (screenHeight_ > 0) textures_->setStageAspect(static_cast<float>(screenWidth_) / static_cast<float>(screenHeight_));
    // Live, the pictures come in while the first frames play (applyLoaded,
    // loadNow); an offline render has them all before its first frame, so two
    // renders of one script draw the same frames.
    if (rendering())
        textures_->scan(pixelSources_, "", toConsole);
    else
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
        track->setBlendLayer(&blendLayer_);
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
    if (!surfaceFactory_) return;
    controlSurface_ = surfaceFactory_(SurfaceTables{originX_, originY_, screenWidth_, screenHeight_,
                                                    layoutSize_.width, layoutSize_.height, resourceFolder_,
                                                    TextureSlot::kImageDecoderPath, console_.get(), clock_.get(),
                                                    trackTable_.data(), textures_->slots(), effects_->slots(),
                                                    &system_});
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
    if (!rendering()) glutSetWindow(window_);
    if (firstFrame_) {
        firstFrame_ = false;
        textures_->primeMovies(pixelSources_.movieFeed());
    }
    showTime_ += frameMilliseconds_;
    clock_->tick();
    collectAndRouteEvents();
    actOnSetRequests();

    const RenderRegion r = regions_.count > 0 ? regions_.regions[toggles_.currentRegion] : RenderRegion{};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(r.x, r.y, r.width, r.height);
    glEnable(GL_TEXTURE_2D);
    runTracks();
    if (system_.feedbackOn) copyFeedback(r);
    // Before the surface and the frame rate are drawn over it.
    runOutputs(r);
    if (camera_) sendToCamera(r);

    if (toggles_.guiShown) {
        if (controlSurface_) controlSurface_->draw();
        outputs_->drawIndicator();
    }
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
    // Following frames, the movies stand at the clock's time: frame 0 shows
    // their first picture (primed before it), frame k the one at k / fps.
    const bool firstRenderedFrame = clock_->followsFrames() && framesDrawn_ == 0;
    textures_->updateDynamic(pixelSources_.movieFeed(), firstRenderedFrame ? 0.0f : clock_->frameTime());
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

// The output region as the tracks drew it (before the control surface) goes
// to the recording and the stream; their lines go to the console.
void Engine::runOutputs(const RenderRegion &region)
{
    outputs_->frame({region.x, region.y, region.width, region.height}, system_.recordOn, system_.streamOn);
    char line[LiveOutput::kMessageBytes];
    while (outputs_->takeLine(line, sizeof line)) console_->pushLine(line);
}

// The end of the program (the last of --frames, Esc): the recording and the
// stream are finalised first, so the file is whole.
void Engine::endProgram(int status)
{
    outputs_->finish();
    std::fflush(stdout);
    std::exit(status);
}

void Engine::finishFrame()
{
    if (rendering()) {
        ++framesDrawn_;  // the renderer reads the picture back, which waits for the GPU
        return;
    }
    // Wait for the GPU each frame, so that the next frame's frameTime measures
    // this frame's drawing rather than how many frames the driver queued, and
    // the effects' animation speed follows what is on screen.
    glFinish();
    ++framesDrawn_;
    const bool lastFrame = options_.frames > 0 && framesDrawn_ >= options_.frames;
    if (lastFrame) {
        if (!options_.snapshot.empty() && !writeBackBufferPng(options_.snapshot, screenWidth_, screenHeight_))
            endProgram(1);
        endProgram(0);
    }
    glutSwapBuffers();
    paceFrame();
}

void Engine::keyboard(unsigned char key, int x, int y)
{
    if (toggles_.guiShown && controlSurface_) controlSurface_->key(key, x, screenHeight_ - y);
    constexpr unsigned char kEscape = 27;  // GLUT reports Esc as its ASCII code
    if (key == kEscape) {
        if (!options_.snapshot.empty()) writeBackBufferPng(options_.snapshot, screenWidth_, screenHeight_);
        // Leaving is the one moment the program waits for a file: the last
        // state of the show, for a restart with --set sets/autosave.txt.
        saveSet(SetStore::SaveKind::Autosave);
        setStore_->flush();
        endProgram(0);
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

// Feedback changes the show: through the frame list like the restart, as the
// opposite of its state now.
void Engine::special(int key, int x, int y)
{
    const SpecialKey pressed = specialKeyOf(key);
    if (pressed == SpecialKey::Insert)
        keyboardSource_.post(moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_FEEDBACK, system_.feedbackOn ? 0 : 127));
    toggles_.press(pressed, regions_.count);
}

void Engine::mouse(int button, int state, int x, int y)
{
    if (toggles_.guiShown && controlSurface_) controlSurface_->mouse(button, state, x, screenHeight_ - y);
}

void Engine::motion(int x, int y)
{
    if (toggles_.guiShown && controlSurface_) controlSurface_->motion(x, screenHeight_ - y);
}

}  // namespace morux
