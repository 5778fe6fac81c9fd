#pragma once
// Contest logs of the CT and NA programs brought into the log, or printed as QSL labels only.

namespace talvo {

class App;

// qslOnly: print labels for the file's contacts without logging them; ct: a CT file (an NA
// file otherwise).
void IMPFILES(App& app, bool& qslOnly, bool& ct);

}  // namespace talvo
