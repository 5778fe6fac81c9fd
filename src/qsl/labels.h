// QSL data labels: PRLABELS prints one label per contact carrying a print request (or, in
// the multi-contact format, one label per call and up to seven contacts) in the label
// format of the station setup, after alignment samples, and marks what printed as sent.
// MLABELS prints labels for contacts typed by hand into a scratch table on the QLABEL form.
#pragma once

namespace talvo {

class App;

// The label formats of ZLABELS.
inline constexpr int kLabelFormats = 5;
// The most contacts one multi-contact label holds.
inline constexpr int kContactsPerLabel = 7;

// Prints from the currently selected table (QSO, or the scratch table in work area 9).
// Leaves QSO selected without filter, its permanent indexes reopened, at the top; closes
// work area 9 and erases XSCRAP and XSCRAP2.
void PRLABELS(App& app);

// Labels typed by hand on the QLABEL form into the scratch table LABEL (XSCRAP2, work area
// 9), then printed with PRLABELS as confirmed ("Tnx").
void MLABELS(App& app);

// The form of one hand-typed label, for the record editor.
void QLABEL(App& app);

}  // namespace talvo
