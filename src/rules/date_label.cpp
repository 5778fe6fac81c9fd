/*
 * Formats a date as the nine-character QSL label text, taking month names from a fixed English
 * table.
 */
#include "rules/date_label.h"

#include <cstdio>

namespace talvo {

std::string DTOHAM(const store::Date& date) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (date.empty()) return std::string(9, ' ');
  char text[16];
  // Day 12, month 1, year 2003 gives "12 Jan 03"; %02d keeps the year's leading zero.
  std::snprintf(text, sizeof text, "%2d %s %02d", date.day(), kMonths[date.month() - 1],
                date.year() % 100);
  return text;
}

}  // namespace talvo
