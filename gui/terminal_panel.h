// The read-only message window: its skin and, in the TERM_TEXT rectangle,
// the engine's console (the last three loading lines and routed events).
#pragma once

#include <memory>

#include "layout_file.h"
#include "panel.h"

namespace morux {

class TerminalPanel : public Panel {
public:
    // Reads term.lay and loads term.rgb from the skins' resource folder.
    TerminalPanel(const PixelRect &rect, Skins &skins, const TextPanel *console);

    void draw() override;
    const LayoutTable &layout() const { return layout_; }

private:
    LayoutTable layout_;
    const ImageTexture *background_;
    const TextPanel *console_;
};

std::unique_ptr<Panel> makeTerminalPanel(const PixelRect &rect, const PanelContext &context);

}  // namespace morux
