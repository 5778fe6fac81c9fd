// The DXCC Functions Menu: the country table kept up (add, edit, removal of countries marked
// for deletion) and the way to the DXCC statistics, reports and submissions.
#pragma once

namespace talvo {

class App;

void DXCCMENU(App& app);

}  // namespace talvo
