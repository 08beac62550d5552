// The effect parameters of the selected track: sixteen toggle buttons that
// arm parameters, each with its name and value, an X/Y pad whose position the
// armed parameters follow (even ones horizontally, odd ones vertically), sent
// as controllers 102 to 117 on the track's channel, and a reset button
// (controller 58 for the selected track).
#pragma once

#include <array>
#include <memory>

#include "button.h"
#include "layout_file.h"
#include "moruControllers.h"
#include "panel.h"
#include "text_panel.h"

namespace morux {

class ControlPanel : public Panel {
public:
    static constexpr int kParams = MORU_PARAM_COUNT;

    // Reads cntl.lay and the skins; the tables are the engine's (16 tracks,
    // 128 effect slots), not owned.
    ControlPanel(const PixelRect &rect, Skins &skins, Track *const *tracks, moruEffect *effectSlots);

    void draw() override;
    void mouse(int button, int state, int x, int y) override;
    void motion(int x, int y) override;
    void setSelectedTrack(int track) override { selectedTrack_ = track; }
    // A parameter's button stands for its pad axis: the selected track's parameter.
    bool learnTarget(int x, int y, int &channel, int &controller) const override;

    // The GL-free half of draw: the labels of the parameters and the channel.
    void takeFrame();

    const LayoutTable &layout() const { return layout_; }
    const Button &paramButton(int j) const { return paramButtons_[static_cast<size_t>(j)]; }
    const TextPanel &paramLabel(int j) const { return paramLabels_[static_cast<size_t>(j)]; }
    const TextPanel &channelLabel() const { return channelLabel_; }
    // Parameters of the selected track's effect the panel offers: at most 16.
    int paramCount() const;

private:
    moruEffect &selectedEffect() const;
    // A name beginning with '*' has neither button nor label.
    bool hiddenParam(int j) const;
    // The armed parameters' values from the pad's last position.
    void sendArmed();

    LayoutTable layout_;
    std::array<Button, kParams> paramButtons_;
    Button pad_;
    bool padHeld_ = false;  // from a press on the pad to the next release
    Button resetButton_;
    std::array<TextPanel, kParams> paramLabels_;
    TextPanel channelLabel_;
    const ImageTexture *background_;
    int selectedTrack_ = 0;
    Track *const *tracks_;
    moruEffect *effectSlots_;
};

std::unique_ptr<Panel> makeControlPanel(const PixelRect &rect, const PanelContext &context);

}  // namespace morux
