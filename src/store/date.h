// Calendar dates as the tables and screens see them: a day number, or empty.
// Two-digit years are read with a century window so contacts of today can be typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvo::store {

class Date {
 public:
  Date() = default;  // the empty date
  static Date fromYmd(int year, int month, int day);  // caller passes a valid date
  static Date fromJulian(long julianDay);
  // "YYYYMMDD" as stored in a table; eight blanks (or an empty text) give the empty date;
  // anything else that is not a valid date gives nullopt.
  static std::optional<Date> fromDtos(std::string_view text);
  static bool valid(int year, int month, int day);

  bool empty() const { return julian_ == 0; }
  long julian() const { return julian_; }  // Julian day number (0 only for the empty date)
  int year() const;
  int month() const;
  int day() const;
  int dayOfWeek() const;  // 0 Sunday .. 6 Saturday

  std::string dtos() const;  // "YYYYMMDD", eight blanks when empty

  Date plusDays(long days) const { return empty() ? Date() : fromJulian(julian_ + days); }
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;

 private:
  long julian_ = 0;
};

// Today by the host's clock: the fallback when no program clock is given.
Date hostToday();

// How dates are shown and read on screens: day/month/year or month/day/year, two- or
// four-digit years.
struct DateFormat {
  bool dayFirst = true;
  bool fourDigitYear = false;
};

// Years 45-99 are 19xx (45 is the year the country list starts), 00-44 are 20xx.
int expandTwoDigitYear(int yy);

// DTOC: "dd/mm/yy" (or the month-first or four-digit form); blanks in the same shape when empty.
std::string formatDate(const Date& date, const DateFormat& format);
// CTOD: reads text in the current order; a blank text is the empty date; nullopt when the
// text is not a date.
std::optional<Date> parseDate(std::string_view text, const DateFormat& format);

}  // namespace talvo::store
