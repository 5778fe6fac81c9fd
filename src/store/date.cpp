/*
 * Converts between calendar dates and the day numbers a Date stores, and between dates and the
 * texts of tables (DTOS) and screens (DTOC, CTOD). Each accessor rebuilds year, month and day from
 * the day number, so a Date is a single long. Day number 0 is the empty date.
 */
#include "store/date.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace talvo::store {
namespace {

// Fliegel & Van Flandern conversion between Gregorian dates and Julian day numbers.
long toJulian(int y, int m, int d) {
  // Example: 2000-01-01 gives a=1, yy=6799, mm=10, and 1+306+2481635+1699-67+16-32045 = 2451545.
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void fromJulianParts(long jd, int& y, int& m, int& d) {
  long a = jd + 32044;
  long b = (4 * a + 3) / 146097;
  long c = a - 146097 * b / 4;
  long dd = (4 * c + 3) / 1461;
  long e = c - 1461 * dd / 4;
  long mm = (5 * e + 2) / 153;
  d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
  m = static_cast<int>(mm + 3 - 12 * (mm / 10));
  y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

bool Date::valid(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Only years 1 to 9999 are allowed, so dtos always gives eight digits. Because the year is at
  // least 1, no valid date has day number 0, which is the empty date.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  int last = kDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
  return day <= last;
}

Date Date::fromYmd(int year, int month, int day) {
  Date d;
  d.julian_ = toJulian(year, month, day);
  return d;
}

Date Date::fromJulian(long julianDay) {
  Date d;
  d.julian_ = julianDay;
  return d;
}

std::optional<Date> Date::fromDtos(std::string_view text) {
  bool blank = true;
  for (char c : text) blank = blank && c == ' ';
  // Blank text of any length, the empty string included, is the empty date; the length of eight is
  // checked only after this.
  if (blank) return Date();
  if (text.size() != 8) return std::nullopt;
  int digits[8];
  for (int i = 0; i < 8; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]))) return std::nullopt;
    digits[i] = text[static_cast<std::size_t>(i)] - '0';
  }
  int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  int m = digits[4] * 10 + digits[5];
  int d = digits[6] * 10 + digits[7];
  if (!valid(y, m, d)) return std::nullopt;
  return fromYmd(y, m, d);
}

int Date::year() const {
  int y, m, d;
  fromJulianParts(julian_, y, m, d);
  return y;
}
int Date::month() const {
  int y, m, d;
  fromJulianParts(julian_, y, m, d);
  return m;
}
int Date::day() const {
  int y, m, d;
  fromJulianParts(julian_, y, m, d);
  return d;
}
// Day number plus one, modulo 7: 2451545 (2000-01-01) gives 6, a Saturday.
int Date::dayOfWeek() const { return static_cast<int>((julian_ + 1) % 7); }

std::string Date::dtos() const {
  if (empty()) return std::string(8, ' ');
  int y, m, d;
  fromJulianParts(julian_, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

// Uses the host's local time, not UTC, so near midnight it can be a day off from the UTC date.
Date hostToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Example: 45 gives 1945, 44 gives 2044.
int expandTwoDigitYear(int yy) { return yy >= 45 ? 1900 + yy : 2000 + yy; }

std::string formatDate(const Date& date, const DateFormat& format) {
  if (date.empty()) return format.fourDigitYear ? "  /  /    " : "  /  /  ";
  char buf[32];
  int a = format.dayFirst ? date.day() : date.month();
  int b = format.dayFirst ? date.month() : date.day();
  if (format.fourDigitYear)
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", a, b, date.year());
  else
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", a, b, date.year() % 100);
  return buf;
}

std::optional<Date> parseDate(std::string_view text, const DateFormat& format) {
  // Three numbers separated by any non-digit; blanks around them are allowed.
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int n = 0;
  bool inNumber = false;
  bool anyDigit = false;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!inNumber) {
        // A fourth number means the text is not a date.
        if (n == 3) return std::nullopt;
        inNumber = true;
        ++n;
      }
      parts[n - 1] = parts[n - 1] * 10 + (c - '0');
      // More than four digits in one number is refused, which also keeps the parts from
      // overflowing.
      if (++digits[n - 1] > 4) return std::nullopt;
      anyDigit = true;
    } else {
      inNumber = false;
    }
  }
  // Text with no digit at all, such as "  /  /  ", is the empty date.
  if (!anyDigit) return Date();
  if (n != 3) return std::nullopt;
  int day = format.dayFirst ? parts[0] : parts[1];
  int month = format.dayFirst ? parts[1] : parts[0];
  int year = parts[2];
  // Only years typed with one or two digits go through the century window. With day first,
  // "1/2/26" is 2026-02-01, but "1/2/0026" is the year 26.
  if (digits[2] <= 2) year = expandTwoDigitYear(year);
  if (!Date::valid(year, month, day)) return std::nullopt;
  return Date::fromYmd(year, month, day);
}

}  // namespace talvo::store
