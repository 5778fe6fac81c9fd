// The four kinds of value a table field or memory variable holds: character, numeric,
// date and logical. Shared by tables, expressions, settings and entry fields.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "store/date.h"

namespace talvo::store {

enum class ValueType { Character, Numeric, Date, Logical };

class Value {
 public:
  Value() : v_(false) {}  // a newly created variable holds the logical false
  Value(std::string text) : v_(std::move(text)) {}
  Value(const char* text) : v_(std::string(text)) {}
  Value(std::string_view text) : v_(std::string(text)) {}
  Value(double number) : v_(number) {}
  Value(int number) : v_(static_cast<double>(number)) {}
  Value(long number) : v_(static_cast<double>(number)) {}
  Value(Date date) : v_(date) {}
  Value(bool flag) : v_(flag) {}

  ValueType type() const { return static_cast<ValueType>(v_.index()); }
  bool isText() const { return type() == ValueType::Character; }
  bool isNumber() const { return type() == ValueType::Numeric; }
  bool isDate() const { return type() == ValueType::Date; }
  bool isLogical() const { return type() == ValueType::Logical; }

  // Accessors of the held kind; asking for another kind is a programming fault and throws
  // std::bad_variant_access.
  const std::string& text() const { return std::get<std::string>(v_); }
  std::string& text() { return std::get<std::string>(v_); }
  double number() const { return std::get<double>(v_); }
  const Date& date() const { return std::get<Date>(v_); }
  bool logical() const { return std::get<bool>(v_); }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::string, double, Date, bool> v_;
};

// EMPTY(): blanks only, zero, an empty date or false.
bool isEmpty(const Value& value);

// The system's text equality: trailing blanks ignored, exact otherwise ("SSB " == "SSB",
// "KH6" != "K").
bool textEquals(std::string_view a, std::string_view b);
std::string_view trimRight(std::string_view text);
std::string_view trimLeft(std::string_view text);
std::string_view trim(std::string_view text);
// Blanks for laying out fixed columns; none for a count below one.
std::string blanks(int count);
// The text filled with blanks on the right to `width`; a longer text comes back whole.
std::string padded(std::string_view text, std::size_t width);
// The text cut, or filled with blanks, to exactly `width`: as a field that wide holds it.
std::string fitted(std::string_view text, std::size_t width);
// At least one character, and every one a digit 0-9.
bool allDigits(std::string_view text);
// A logical field's letter read as dBASE reads it: T or Y, in either case, is true.
bool isTrue(char letter);
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);
// Names of fields, variables and settings: equal whatever the letter case ("Call" == "CALL").
bool caselessEquals(std::string_view a, std::string_view b);
// Text ordering with the shorter text padded by blanks: "SSB" and "SSB " are equal.
int compareText(std::string_view a, std::string_view b);

}  // namespace talvo::store
