// Pictures: how a value is shown and which characters an entry field accepts.
// A picture is an optional function part ("@!", "@R", "@S40", "@D", combinable as "@!R")
// followed, after one blank, by a template. Template characters take one character of
// the value each:
//   A letter  N letter or digit  X anything  9 digit (and sign in numbers)
//   # digit, blank or sign  L T/F/Y/N  Y Y/N  ! anything, letters upper-cased
// Any other template character is a literal: shown as is, not editable. Without "@R"
// a literal also stands in the value at its position; with "@R" it is inserted for the
// eye only and the editable positions map onto the value's characters in order.
#pragma once

#include <string>
#include <string_view>

#include "store/date.h"
#include "store/value.h"

namespace talvo::forms {

struct Picture {
  bool upper = false;      // @!  every letter upper case
  bool insertLiterals = false;  // @R  literals shown, not stored
  bool date = false;       // @D  a date in the current order
  int scrollWidth = 0;     // @Sn shown scrolling in n columns (0: the whole field)
  // @F  a number's point floats: one too wide for the template's integer places takes places
  // from its decimals, shown ("#9.999" shows 144.17 as "144.17") and typed (the digits typed
  // before "." are its integer part however many there are).
  bool floatingPoint = false;
  std::string tmpl;        // the template ("" edits by type)

  static Picture parse(std::string_view picture);
};

bool isTemplateChar(char t);

// Whether the template position t takes the typed character c in a value of this type;
// *out receives the character to store (upper-cased where the picture says so).
bool acceptsChar(char t, char c, store::ValueType type, bool upper, char* out);

// A number in a numeric template such as "#9.999" or "###": integer digits right-aligned
// before the decimal point, decimals after it, literals kept. A number that does not fit
// shows as asterisks; with `floatingPoint` (@F), with as many fewer decimals as it takes to
// fit, right-aligned in the template's width, before it comes to asterisks.
std::string formatNumber(double value, std::string_view tmpl, bool floatingPoint = false);
// The template a number edits in when the picture has none: ten integer places, and two
// decimals when the value has a fraction.
std::string defaultNumberTemplate(double value);

// The value as a SAY with this picture shows it: text through the template, numbers in
// their template, dates in the current order, logicals as Y or N.
std::string transform(const store::Value& value, std::string_view picture, const store::DateFormat& dates);

}  // namespace talvo::forms
