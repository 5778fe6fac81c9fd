// The station setup: seven screens through which the operator sets every station setting
// (printer, port, options, label format, personal details, DXCC and WAZ award records),
// then the page of the station's live links (the rig, WSJT-X, the cluster, with how each
// stands now), the changes that take effect at once, and the save of the settings file.
#pragma once

namespace talvo {

class App;

// Runs the seven screens in their fixed order, then (outside the installation) the links page; Esc ends a screen and the setup goes on
// with the next. Afterwards: outside the installation the clock follows a changed GMT
// offset at once; the prefix table's filter follows ZRECDEL; dates follow ZINTDATE; every
// beam heading is recomputed when the station's position changed or NEWHEADING is set;
// ZVERSION becomes VERSION and every Z setting is saved to MEMFILE. The colours and the
// selected work area are as they were before.
void SETUPDX(App& app);

}  // namespace talvo
