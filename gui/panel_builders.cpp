// The panels of the control surface, by kind. A kind without a builder is
// left out, like a panel whose rectangle gui%dx%d.lay lacks.
#include "bpm_panel.h"
#include "control_panel.h"
#include "panel.h"
#include "switcher_panel.h"
#include "terminal_panel.h"
#include "track_view_panel.h"

namespace morux {

PanelBuilders defaultPanelBuilders()
{
    PanelBuilders builders;
    builders.byKind[static_cast<int>(PanelKind::TrackView)] = makeTrackViewPanel;
    builders.byKind[static_cast<int>(PanelKind::Control)] = makeControlPanel;
    builders.byKind[static_cast<int>(PanelKind::Switcher)] = makeSwitcherPanel;
    builders.byKind[static_cast<int>(PanelKind::Bpm)] = makeBpmPanel;
    builders.byKind[static_cast<int>(PanelKind::Terminal)] = makeTerminalPanel;
    return builders;
}

}  // namespace morux
