// The tempo panel: the bpm label (with the tempo source beside it when the
// tempo is not internal), the tap pad and the reset button. A press on the
// pad sends one tap (MORU_CC_TAP_TEMPO) into the frame list, where
// engine/tap_tempo.h measures it; the reset button starts the measurement
// again (no message exists for that).
#pragma once

#include <memory>

#include "button.h"
#include "layout_file.h"
#include "panel.h"
#include "text_panel.h"

namespace morux {

class BpmPanel : public Panel {
public:
    // Reads bpm.lay and the skins; clock and system are the engine's, not owned.
    BpmPanel(const PixelRect &rect, Skins &skins, EngineClock *clock, SystemState *system);

    void draw() override;
    void mouse(int button, int state, int x, int y) override;
    void motion(int x, int y) override;

    // The GL-free half of draw: the clock's tempo, truncated, into the
    // label; the tempo source into the source label.
    void takeFrame();

    const LayoutTable &layout() const { return layout_; }
    int tapCount() const;
    const TextPanel &tempoLabel() const { return tempoLabel_; }
    const TextPanel &sourceLabel() const { return sourceLabel_; }

private:
    LayoutTable layout_;
    Button pad_;
    Button resetButton_;
    TextPanel tempoLabel_;
    TextPanel sourceLabel_;
    const ImageTexture *background_;
    EngineClock *clock_;
    SystemState *system_;
};

std::unique_ptr<Panel> makeBpmPanel(const PixelRect &rect, const PanelContext &context);

}  // namespace morux
