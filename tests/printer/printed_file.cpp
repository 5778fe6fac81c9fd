/*
 * Turns raw printer output into text for whole-file comparison. CR LF ends a line with its
 * trailing blanks dropped, a form feed drops blanks and shows as "<FF>", any other byte below 32
 * (a lone CR too) shows as its number, and the remaining bytes pass unchanged; for example "AB
 * \r\n\x1b" gives "AB\n<27>".
 */
#include "printer/printed_file.h"

#include <fstream>
#include <sstream>

namespace talvo::testing {

std::string readBytes(const std::filesystem::path& file) {
  // Binary mode keeps each CR LF pair intact so that renderPrinted can see both bytes.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string renderPrinted(const std::string& bytes) {
  std::string out;
  auto endLine = [&out] {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Checks the bound first: a CR as the very last byte has no LF after it and is shown as
    // "<13>".
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      endLine();
      ++i;
    } else if (c == '\f') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += "<FF>";
    } else if (c < 32) {
      out += "<" + std::to_string(c) + ">";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace talvo::testing
