// The A/B crossfader of the mix: one slider that sets every track's
// crossfade at once (controller 8 on all sixteen channels), and previews of
// bus A and bus B, each switched on and off by a button that sends
// controller 85 or 86; the previews follow the routed state (SystemState).
#pragma once

#include <cstdint>
#include <memory>

#include "button.h"
#include "layout_file.h"
#include "panel.h"
#include "slider.h"

namespace morux {

enum class Bus;

class SwitcherPanel : public Panel {
public:
    static constexpr int kTracks = 16;

    // Reads sw.lay and the skins; tracks is the engine's table of 16, system
    // the routed state of the bus switches; neither is owned.
    SwitcherPanel(const PixelRect &rect, Skins &skins, Track *const *tracks, const SystemState *system);

    void draw() override;
    void mouse(int button, int state, int x, int y) override;
    void motion(int x, int y) override;

    // The GL-free half of draw: the last incoming controller 8 into the
    // slider, the routed bus switches into the buttons.
    void takeFrame();

    const LayoutTable &layout() const { return layout_; }
    int crossfade() const { return crossfade_; }
    const Slider &slider() const { return slider_; }
    const Button &previewButton(Bus bus) const;

private:
    // The slider's value as every track's crossfade.
    void sendCrossfade();
    // Every track drawn on one bus into the preview key's rectangle, taken from its fractions now.
    void drawBus(size_t previewKey, Bus bus);

    LayoutTable layout_;
    Slider slider_;
    Button previewA_, previewB_;
    const ImageTexture *background_;
    uint8_t crossfade_ = 0;
    Track *const *tracks_;
    const SystemState *system_;
};

std::unique_ptr<Panel> makeSwitcherPanel(const PixelRect &rect, const PanelContext &context);

}  // namespace morux
