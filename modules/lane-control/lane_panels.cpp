#include "modules/lane-control/lane_panels.h"

#include "modules/lane-control/lane_controls.h"

LanePanelInterface::~LanePanelInterface() = default;

void CreateLanePanels(LaneControl&) {}
