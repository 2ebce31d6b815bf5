#pragma once

namespace kestrova {

class DetailPane;

// The balloon tips of the pane's input fields, made once at start-up when "ShowTooltips" is "1".
void assignPaneToolTips(DetailPane& pane);

} // namespace kestrova
