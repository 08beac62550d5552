// The engine: owns every table of the instrument (regions, clock, event
// lists, slots, tracks, control surface) and runs one display pass per frame.
// The GLUT callbacks reach it through one pointer (main.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "camera_output.h"
#include "camera_readback.h"
#include "control_source_list.h"
#include "display_toggles.h"
#include "effect_bank.h"
#include "engine_clock.h"
#include "frame_pacer.h"
#include "event_list.h"
#include "link_source.h"
#include "live_outputs.h"
#include "midi_host.h"
#include "osc_source.h"
#include "pixel_source.h"
#include "posted_control_source.h"
#include "run_options.h"
#include "screen_layout.h"
#include "set_control_source.h"
#include "set_snapshot.h"
#include "set_store.h"
#include "surface_control_source.h"
#include "surface_hooks.h"
#include "system_state.h"
#include "tempo_announcer.h"
#include "text_panel.h"
#include "texture_bank.h"
#include "track.h"
#include "transition_source.h"

namespace morux {

class Engine {
public:
    static constexpr int kTrackCount = 16;
    static constexpr int kFeedbackSide = 512;

    Engine(int screenWidth, int screenHeight, int window, RunOptions options);

    // The control surface the engine builds in initialise (not when
    // rendering); without a factory the engine runs with no surface.
    void setSurfaceFactory(SurfaceFactory factory) { surfaceFactory_ = std::move(factory); }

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
    TextPanel &console() { return *console_; }
    Track &track(int i) { return *tracks_[static_cast<size_t>(i)]; }
    TextureBank &textures() { return *textures_; }
    EffectBank &effects() { return *effects_; }
    const PixelSources &pixelSources() const { return pixelSources_; }
    const SystemState &system() const { return system_; }

    // Adds a source of control messages (engine/control_source.h), not owned,
    // living as long as the engine. Each frame the sources deliver into the
    // frame list in the order they were added, and all see the routed list
    // afterwards. false (with a message on stderr) when
    // ControlSourceList::kCapacity are there already. Call it from
    // registerControlSources(), after the MIDI library, so the frame keeps the
    // order surface, keyboard, MIDI, then the others.
    bool addControlSource(ControlSource *source);

    // Offline render (RunOptions::renderScript set): the engine draws the
    // output region alone into whatever framebuffer is bound, renderWidth x
    // renderHeight, its clock following the frame counter; no window, no
    // control surface, no MIDI library, OSC or Link (the renderer adds the
    // script as the one control source), no swap.
    bool rendering() const { return !options_.renderScript.empty(); }

private:
    void readResourceFolderOrExit();
    void readScreenLayoutOrExit();
    void useWholeOutput();
    void openCamera();
    void sendToCamera(const RenderRegion &region);
    void finishFrame();
    void createTextPanels();
    void openMidi();
    void createControlSurface();
    void registerEffectKinds();
    void registerControlSources();
    void collectAndRouteEvents();
    void createSlots();
    void createTracks();
    void runTracks();
    void copyFeedback(const RenderRegion &region);
    void drawFrameRate();
    void reportDroppedEvents();
    void runOutputs(const RenderRegion &region);
    void endProgram(int status);
    void startFramePacing();
    void paceFrame();
    // Sets: the set of --set queued for the first frame; after routing, the
    // frame's save and load requests and the autosave every minute.
    void createSets();
    void actOnSetRequests();
    void saveSet(SetStore::SaveKind kind);
    // The time source of the clock: the millisecond timer, or with
    // MORUX_FRAME_MS=N a show time that advances exactly N ms a frame.
    uint32_t showMilliseconds() const;

    int originX_ = 0, originY_ = 0;
    int screenWidth_, screenHeight_;
    int window_;
    RunOptions options_;
    std::string resourceFolder_;
    RenderRegions regions_;
    // The size the screen and control surface layouts were laid out for: the
    // screen's own, or that of the bundled layout a derived one comes from.
    LayoutSize layoutSize_{};
    DisplayToggles toggles_;
    bool firstFrame_ = true;
    std::unique_ptr<EngineClock> clock_;
    std::unique_ptr<TextPanel> console_;
    std::unique_ptr<TextPanel> fpsPanel_;
    SurfaceFactory surfaceFactory_;
    std::unique_ptr<SurfaceHooks> controlSurface_;  // null without a factory
    PixelSources pixelSources_;
    std::unique_ptr<TextureBank> textures_;
    std::unique_ptr<EffectBank> effects_;
    std::array<std::unique_ptr<Track>, kTrackCount> tracks_;
    std::array<Track *, kTrackCount> trackTable_{};
    std::unique_ptr<MidiHost> midiHost_;  // null when the MIDI library did not bind
    SystemState system_;
    std::unique_ptr<SurfaceControlSource> surfaceSource_;
    PostedControlSource keyboardSource_{"keyboard"};
    std::unique_ptr<OscSource> oscSource_;
    std::unique_ptr<LinkSource> linkSource_;
    std::unique_ptr<LiveOutputs> outputs_;  // the recording and the stream of the output region
    std::unique_ptr<TempoAnnouncer> tempoAnnouncer_;
    // Beat-locked transitions and blend modes (mixing).
    std::unique_ptr<TransitionSource> transitionSource_;
    BlendLayer blendLayer_;
    ControlSourceList controlSources_;
    EventList frameEvents_;
    std::unique_ptr<SetStore> setStore_;
    std::unique_ptr<SetControlSource> setSource_;
    SetSnapshot setSnapshot_;
    uint32_t lastAutosave_ = 0;
    uint32_t frameMilliseconds_ = 0;  // MORUX_FRAME_MS, 0: the timer
    uint32_t showTime_ = 0;
    int framesDrawn_ = 0;
    uint32_t droppedEvents_ = 0;
    uint32_t lastDropReport_ = 0;
    std::unique_ptr<CameraOutput> camera_;  // --v4l2: null when not asked for or not there
    std::unique_ptr<CameraReadback> cameraReadback_;  // the camera's pictures through pixel buffer objects
    uint32_t lastCameraReport_ = 0;
    FramePacer pacer_{0, false};  // set by startFramePacing
};

}  // namespace morux
