// Tempo by tapping: five presses on the pad make one measurement. The first
// restarts the clock (every effect's beat phase starts again at the tap), the
// fifth sets the tempo from the four beats since. Writes the clock directly
// and sends no messages.
#pragma once

#include <memory>

#include "button.h"
#include "layout_file.h"
#include "panel.h"
#include "text_panel.h"

namespace morux {

class BpmPanel : public Panel {
public:
    static constexpr int kTapsPerMeasurement = 5;

    // Reads bpm.lay and the skins; clock is the engine's, not owned.
    BpmPanel(const PixelRect &rect, Skins &skins, EngineClock *clock);

    void draw() override;
    void mouse(int button, int state, int x, int y) override;
    void motion(int x, int y) override;

    // The GL-free half of draw: the clock's tempo, truncated, into the label.
    void takeFrame();

    const LayoutTable &layout() const { return layout_; }
    int tapCount() const { return tapCount_; }
    const TextPanel &tempoLabel() const { return tempoLabel_; }

private:
    void tap();

    LayoutTable layout_;
    Button pad_;
    Button resetButton_;
    TextPanel tempoLabel_;
    const TextureSlot *background_;
    int tapCount_ = 0;
    EngineClock *clock_;
};

std::unique_ptr<Panel> makeBpmPanel(const PixelRect &rect, const PanelContext &context);

}  // namespace morux
