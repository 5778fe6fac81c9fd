// The forms of the reference tables the operator maintains: a DXCC country and a Russian
// oblast.
#pragma once

namespace talvo {

class App;

// Each paints its texts and lays out its fields on the record buffer for the editor's next
// read.
void COUNTRY(App& app);
void OBLAST(App& app);

}  // namespace talvo
