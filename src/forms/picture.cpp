/*
 * Turns picture strings into a Picture of function flags and a template, tests typed characters
 * against template positions, and renders stored values as display text. transform is the main
 * path: it parses the picture, then formats by value type, with logicals as one letter, dates
 * through the date format, numbers through formatNumber (or a default template when the picture
 * has none), and text mapped character by character through the template. formatNumber counts the
 * template's places on each side of the point and, when a number is too wide, either drops
 * decimals under @F or shows asterisks. An @S width finally truncates whatever transform produced.
 */
#include "forms/picture.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace talvo::forms {
namespace {

bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char toUpper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

Picture Picture::parse(std::string_view picture) {
  Picture p;
  // The function part runs to the first blank; with no blank the whole rest is functions and the
  // template is empty. "@!R 999-99" gives upper, insertLiterals and template "999-99".
  if (!picture.empty() && picture[0] == '@') {
    size_t end = picture.find(' ');
    std::string_view functions = picture.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    for (size_t i = 0; i < functions.size(); ++i) {
      char f = toUpper(functions[i]);
      if (f == '!') p.upper = true;
      if (f == 'R') p.insertLiterals = true;
      if (f == 'D') p.date = true;
      if (f == 'F') p.floatingPoint = true;
      // The digits after S are consumed here so the loop does not read them as functions: "@S40"
      // gives 40, a bare "S" gives 0.
      if (f == 'S') {
        int width = 0;
        while (i + 1 < functions.size() && isDigit(functions[i + 1])) width = width * 10 + (functions[++i] - '0');
        p.scrollWidth = width;
      }
    }
    p.tmpl = end == std::string_view::npos ? std::string() : std::string(picture.substr(end + 1));
  } else {
    p.tmpl = std::string(picture);
  }
  return p;
}

bool isTemplateChar(char t) {
  switch (t) {
    case 'A': case 'N': case 'X': case '9': case '#': case 'L': case 'Y': case '!':
      return true;
    default:
      return false;
  }
}

// Control characters and DEL are refused whatever the template; L, Y and ! upper-case only this
// call's copy of the flag. A sign is taken at '9' only in a numeric value.
bool acceptsChar(char t, char c, store::ValueType type, bool upper, char* out) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < 32 || u == 127) return false;
  const bool sign = c == '-' || c == '+';
  bool ok = false;
  switch (t) {
    case 'A': ok = isAlpha(c); break;
    case 'N': ok = isAlpha(c) || isDigit(c); break;
    case '9': ok = isDigit(c) || (type == store::ValueType::Numeric && sign); break;
    case '#': ok = isDigit(c) || c == ' ' || sign; break;
    case 'L': ok = std::string_view("TFYNtfyn").find(c) != std::string_view::npos; upper = true; break;
    case 'Y': ok = std::string_view("YNyn").find(c) != std::string_view::npos; upper = true; break;
    case '!': ok = true; upper = true; break;
    default: ok = true; break;  // X, and fields that edit by type
  }
  if (ok) *out = upper ? toUpper(c) : c;
  return ok;
}

namespace {

// The number with fewer decimals than the template has, right-aligned in its width; "" when
// it does not fit with any.
std::string withFewerDecimals(double value, std::string_view tmpl, int decPlaces) {
  // Tries one fewer decimal at a time down to none, padded to the template width; "#9.999" and
  // 144.17 first fit at two decimals as "144.17". A template without decimals skips the loop and
  // gives "".
  for (int fewer = decPlaces - 1; fewer >= 0; --fewer) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(tmpl.size()), fewer, value);
    if (n > 0 && static_cast<std::size_t>(n) <= tmpl.size()) return text;
  }
  return "";
}

}  // namespace

std::string formatNumber(double value, std::string_view tmpl, bool floatingPoint) {
  size_t dot = tmpl.find('.');
  int intPlaces = 0, decPlaces = 0;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (!isTemplateChar(tmpl[i])) continue;
    (dot == std::string_view::npos || i < dot ? intPlaces : decPlaces)++;
  }
  char text[64];
  // The absolute value is rounded here and the sign added after, so the minus takes an integer
  // place of its own.
  std::snprintf(text, sizeof text, "%.*f", decPlaces, std::fabs(value));
  std::string digits(text);
  std::string intPart = digits.substr(0, digits.find('.'));
  std::string decPart = decPlaces ? digits.substr(digits.find('.') + 1) : "";
  // The sign is dropped when the rounded value is zero, so -0.001 with two decimals shows no
  // minus.
  if (value < 0 && std::stod(digits) != 0) intPart = "-" + intPart;
  std::string out(tmpl);
  // Too wide, as 1234 in "###", shows "***" with literals kept, unless @F finds fewer decimals
  // that fit.
  if (static_cast<int>(intPart.size()) > intPlaces) {
    if (floatingPoint)
      if (std::string fewer = withFewerDecimals(value, tmpl, decPlaces); !fewer.empty()) return fewer;
    for (size_t i = 0; i < out.size(); ++i)
      if (isTemplateChar(out[i])) out[i] = '*';
    return out;
  }
  // Integer digits fill the integer places from the right, decimals from the left.
  int k = static_cast<int>(intPart.size()) - 1;
  // Integer places left over become blanks and missing decimals zeros: "#9.999" with 3.5 gives "
  // 3.500".
  for (int i = static_cast<int>(dot == std::string_view::npos ? out.size() : dot) - 1; i >= 0; --i)
    if (isTemplateChar(out[i])) out[i] = k >= 0 ? intPart[k--] : ' ';
  if (dot != std::string_view::npos) {
    size_t d = 0;
    for (size_t i = dot + 1; i < out.size(); ++i)
      if (isTemplateChar(out[i])) out[i] = d < decPart.size() ? decPart[d++] : '0';
  }
  return out;
}

std::string defaultNumberTemplate(double value) {
  // A whole number gets no decimals.
  return value == std::floor(value) ? "9999999999" : "9999999999.99";
}

std::string transform(const store::Value& value, std::string_view picture, const store::DateFormat& dates) {
  Picture p = Picture::parse(picture);
  std::string out;
  switch (value.type()) {
    case store::ValueType::Logical: {
      // A template starting with L shows T or F; any other shows Y or N.
      bool trueFalse = !p.tmpl.empty() && p.tmpl[0] == 'L';
      out.assign(1, value.logical() ? (trueFalse ? 'T' : 'Y') : (trueFalse ? 'F' : 'N'));
      break;
    }
    case store::ValueType::Date:
      out = store::formatDate(value.date(), dates);
      break;
    case store::ValueType::Numeric:
      out = formatNumber(value.number(), p.tmpl.empty() ? defaultNumberTemplate(value.number()) : p.tmpl,
                         p.floatingPoint);
      break;
    case store::ValueType::Character: {
      const std::string& text = value.text();
      if (p.tmpl.empty()) {
        out = text;
        if (p.upper)
          for (char& c : out) c = toUpper(c);
      } else {
        // Without @R each literal also uses up a value character: "999-99" with "12345" gives
        // "123-5", and with @R "123-45".
        size_t next = 0;  // next value character (with @R only template places consume one)
        for (size_t i = 0; i < p.tmpl.size(); ++i) {
          char t = p.tmpl[i];
          if (!isTemplateChar(t)) {
            out += t;
            if (!p.insertLiterals) ++next;
            continue;
          }
          if (next >= text.size()) break;
          char c = text[next++];
          out += (p.upper || t == '!' || t == 'Y' || t == 'L') ? toUpper(c) : c;
        }
        if (!p.insertLiterals && out.size() > text.size()) out.resize(text.size());
      }
      break;
    }
  }
  // The @S width cuts the shown text to that many columns.
  if (p.scrollWidth > 0 && static_cast<int>(out.size()) > p.scrollWidth) out.resize(p.scrollWidth);
  return out;
}

}  // namespace talvo::forms
