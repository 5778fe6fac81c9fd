// The short date printed on QSL labels: " 5 Aug 91".
#pragma once

#include <string>

#include "store/date.h"

namespace talvo {

// Day right-aligned in two characters, one blank, the English month abbreviation, one blank,
// the last two digits of the year: nine characters. An empty date gives nine blanks.
std::string DTOHAM(const store::Date& date);

}  // namespace talvo
