/*
 * Draws the message window from two skin files read at construction: term.lay places the TERM_TEXT
 * rectangle and term.rgb is the background. Each draw fills the background, then hands the console
 * that rectangle as its GL viewport.
 */
#include "terminal_panel.h"

#include <GL/gl.h>

#include "overlay.h"
#include "skins.h"
#include "text_panel.h"

namespace morux {

TerminalPanel::TerminalPanel(const PixelRect &rect, Skins &skins, const TextPanel *console)
    : Panel(rect), layout_({"TERM_TEXT"}), console_(console)
{
    layout_.readFile(skins.path("term.lay"), RecordKind::Fractional, rect, LayoutEcho::RecordsAndFractions);
    background_ = skins.load("term.rgb");
}

void TerminalPanel::draw()
{
    beginWithBackground(background_);
    const std::optional<PixelRect> &text = layout_[0].rect;
    // With no TERM_TEXT record or no console, only the background is drawn.
    if (text && console_) {
        glEnable(GL_TEXTURE_2D);
        glViewport(text->x, text->y, text->width, text->height);
        console_->draw();
    }
    leaveOverlay();
}

std::unique_ptr<Panel> makeTerminalPanel(const PixelRect &rect, const PanelContext &context)
{
    return std::make_unique<TerminalPanel>(rect, *context.skins, context.console);
}

}  // namespace morux
