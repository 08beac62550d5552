// The panels of the control surface, by kind. A kind without a builder is
// left out, like a panel whose rectangle gui%dx%d.lay lacks.
#include "panel.h"
#include "terminal_panel.h"

namespace morux {

PanelBuilders defaultPanelBuilders()
{
    PanelBuilders builders;
    builders.byKind[static_cast<int>(PanelKind::Terminal)] = makeTerminalPanel;
    return builders;
}

}  // namespace morux
