// The QSO form: where contacts are typed in, in its three layouts (normal, the QSL screens'
// with the QSL fields first, and quick-log add mode with the stamped date and time shown but
// not editable).
#pragma once

namespace talvo {

class App;

// Paints the form's texts and lays out its fields on the record buffer for the editor's next
// read. QSLFLAG puts the QSL fields first.
void QSO(App& app, bool qslFlag);

}  // namespace talvo
