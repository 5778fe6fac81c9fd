/*
 * Turns a screen into golden-file text, reads such text back, and compares a live screen against
 * its file for gtest assertions. goldenOf snapshots the rows and, when asked, one attribute per
 * cell. encodeGolden writes the rows plus a legend of symbols standing for those attributes, and
 * decodeGolden parses and checks that layout. MatchesGolden ties them together: it reads and
 * decodes the file, rewrites it when updating, and otherwise diffs text rows and colour rows. It
 * re-encodes both colour blocks with the file's own legend, so the same attribute shows as the
 * same symbol on both sides.
 */
#include "support/golden.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace talvo::testing {
namespace {

constexpr int kRows = platform::Screen::kRows;
constexpr int kCols = platform::Screen::kCols;
// The 62 symbols, in the order they are handed out; a screen with more distinct attributes than
// this cannot be encoded.
constexpr std::string_view kSymbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kLegend = "colours:";
// Differing rows a failure message shows of each kind (text, colours).
constexpr int kRowsShown = 6;

// A trailing newline adds no empty last line, but an empty line before it does: "a\n\nb" gives
// three lines and "a\n\n" two, so a golden file ending in a blank line fails decodeGolden's line
// count.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Two uppercase hex digits, e.g. 0x1F gives "1F"; the buffer holds both digits and the terminator.
std::string hexByte(std::uint8_t byte) {
  char out[3];
  std::snprintf(out, sizeof out, "%02X", byte);
  return out;
}

// "colours: a=71 b=1F" -> symbol of each attribute. Throws on anything else.
std::map<std::uint8_t, char> parseLegend(const std::string& line) {
  // A line shorter than the prefix simply fails to match and throws.
  if (line.compare(0, kLegend.size(), kLegend) != 0)
    throw std::invalid_argument("the colour block does not start with \"colours:\"");
  std::map<std::uint8_t, char> symbols;
  std::istringstream in(line.substr(kLegend.size()));
  // Each entry must be exactly a symbol, '=', and two hex digits, so "a=71" passes while "a=7" or
  // "#=71" throw; a bare "colours:" yields an empty map.
  for (std::string entry; in >> entry;) {
    if (entry.size() != 4 || entry[1] != '=' || kSymbols.find(entry[0]) == std::string_view::npos ||
        !std::isxdigit(static_cast<unsigned char>(entry[2])) || !std::isxdigit(static_cast<unsigned char>(entry[3])))
      throw std::invalid_argument("legend entry \"" + entry + "\" is not symbol=hex byte");
    const auto attr = static_cast<std::uint8_t>(std::stoi(entry.substr(2), nullptr, 16));
    // Both directions must stay one-to-one, since decoding maps symbols to attributes and encoding
    // maps attributes to symbols.
    for (const auto& [known, symbol] : symbols)
      if (known == attr || symbol == entry[0])
        throw std::invalid_argument("legend entry \"" + entry + "\" repeats an attribute or a symbol");
    symbols[attr] = entry[0];
  }
  return symbols;
}

// One code point per cell: a row of UTF-8 text as 80 cells (blanks after its end).
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells;
  // The lead byte decides the length, e.g. 0xC3 in "é" takes two bytes as one cell; any byte below
  // 0xC0, a stray continuation byte included, is a one-byte cell. Rows longer than kCols cells are
  // kept whole.
  for (std::size_t i = 0; i < row.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(row[i]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    cells.push_back(row.substr(i, length));
    i += length;
  }
  // Padding with blanks lets a row whose trailing blanks were removed line up cell by cell with a
  // longer one.
  if (cells.size() < static_cast<std::size_t>(kCols)) cells.resize(kCols, " ");
  return cells;
}

// "^" under every cell where the two rows differ.
std::string markDifferences(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  std::string marks;
  // A cell present on one side only counts as differing. Trailing spaces are dropped so the marker
  // line ends at the last difference: "ab" against "ac" gives " ^".
  for (std::size_t c = 0; c < std::max(expected.size(), actual.size()); ++c) {
    const bool same = c < expected.size() && c < actual.size() && expected[c] == actual[c];
    marks += same ? ' ' : '^';
  }
  while (!marks.empty() && marks.back() == ' ') marks.pop_back();
  return marks;
}

// One single-character cell per symbol, so colour rows go through markDifferences like text rows.
std::vector<std::string> symbolsOf(const std::string& row) {
  std::vector<std::string> cells;
  for (char symbol : row) cells.emplace_back(1, symbol);
  return cells;
}

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as written, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

GoldenScreen goldenOf(const platform::Screen& screen, bool colours) {
  GoldenScreen golden;
  // Cell (r, c) is stored at r * kCols + c, the same flattening encodeGolden and decodeGolden use.
  for (int r = 0; r < kRows; ++r) golden.rows[r] = screen.rowText(r);
  if (colours) {
    golden.attrs.emplace();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) (*golden.attrs)[r * kCols + c] = screen.at(r, c).attr;
  }
  return golden;
}

std::string encodeGolden(const GoldenScreen& golden, const std::string& symbolsFrom) {
  std::string out;
  for (const std::string& row : golden.rows) out += row + "\n";
  if (!golden.attrs) return out;

  // Seeded with every legend symbol, including ones for attributes this screen lacks; those stay
  // reserved, so a new attribute never takes a symbol the other file already uses.
  std::map<std::uint8_t, char> symbols = symbolsFrom.empty() ? std::map<std::uint8_t, char>{} : parseLegend(symbolsFrom);
  std::map<std::uint8_t, char> used;
  std::string block;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const std::uint8_t attr = (*golden.attrs)[r * kCols + c];
      auto known = symbols.find(attr);
      if (known == symbols.end()) {
        // The first symbol in kSymbols order not yet in the map: with legend "a=71 b=1F" and a
        // screen of 07 and 71, 07 gets 'c'.
        auto free = std::find_if(kSymbols.begin(), kSymbols.end(), [&symbols](char s) {
          return std::none_of(symbols.begin(), symbols.end(), [s](const auto& entry) { return entry.second == s; });
        });
        if (free == kSymbols.end()) throw std::length_error("more colours on one screen than golden symbols");
        known = symbols.emplace(attr, *free).first;
      }
      // Only attributes on this screen reach the legend; in the example above it reads "colours:
      // a=71 c=07".
      used[attr] = known->second;
      block += known->second;
    }
    block += "\n";
  }
  // The legend in symbol order, which is the order of first appearance for a fresh file.
  std::vector<std::pair<char, std::uint8_t>> legend;
  for (const auto& [attr, symbol] : used) legend.emplace_back(symbol, attr);
  std::sort(legend.begin(), legend.end(),
            [](const auto& a, const auto& b) { return kSymbols.find(a.first) < kSymbols.find(b.first); });
  out += kLegend;
  for (const auto& [symbol, attr] : legend) out += std::string(" ") + symbol + "=" + hexByte(attr);
  return out + "\n" + block;
}

GoldenScreen decodeGolden(const std::string& text) {
  const std::vector<std::string> lines = splitLines(text);
  // With 25 rows that is 25 lines for text only, or 51 with a legend and a colour block; any other
  // count is rejected.
  if (lines.size() != static_cast<std::size_t>(kRows) && lines.size() != static_cast<std::size_t>(2 * kRows + 1))
    throw std::invalid_argument("a golden file has 25 text lines, then optionally a legend and 25 colour lines; this has " +
                                std::to_string(lines.size()) + " lines");
  GoldenScreen golden;
  std::copy_n(lines.begin(), kRows, golden.rows.begin());
  if (lines.size() == static_cast<std::size_t>(kRows)) return golden;

  std::map<char, std::uint8_t> attrOf;
  // parseLegend has already rejected repeated symbols, so this inversion loses no entry.
  for (const auto& [attr, symbol] : parseLegend(lines[kRows])) attrOf[symbol] = attr;
  golden.attrs.emplace();
  for (int r = 0; r < kRows; ++r) {
    const std::string& row = lines[kRows + 1 + r];
    // File lines count from 1 and the legend is line kRows + 1, so colour row 0 is line kRows + 2.
    const std::string where = "colour row " + std::to_string(r) + " (line " + std::to_string(kRows + 2 + r) + ")";
    // Colour rows are never trimmed, unlike text rows.
    if (row.size() != static_cast<std::size_t>(kCols)) throw std::invalid_argument(where + " is not 80 symbols long");
    for (int c = 0; c < kCols; ++c) {
      auto attr = attrOf.find(row[c]);
      if (attr == attrOf.end()) throw std::invalid_argument(where + " uses '" + std::string(1, row[c]) + "', not in the legend");
      (*golden.attrs)[r * kCols + c] = attr->second;
    }
  }
  return golden;
}

std::filesystem::path goldenDir() { return std::filesystem::path(TALVO_SOURCE_DIR) / "tests" / "golden"; }

bool updatingGoldens() {
  const char* update = std::getenv("TALVO_GOLDEN_UPDATE");
  // Only the exact value "1" turns updating on; "true" or "0" leave it off.
  return update != nullptr && std::string(update) == "1";
}

::testing::AssertionResult MatchesGolden(const platform::Screen& screen, const std::string& name, bool colours) {
  const std::filesystem::path file = goldenDir() / (name + ".txt");
  const GoldenScreen actual = goldenOf(screen, colours);
  const std::string hint = "\n(after reviewing the change, TALVO_GOLDEN_UPDATE=1 rewrites the golden files)";

  std::optional<GoldenScreen> expected;
  std::string legend;  // the file's own legend line, so a rewrite or a diff keeps its symbols
  // A missing file is not yet a failure: when updating it is written, otherwise the failure below
  // prints the screen as file text.
  if (std::filesystem::exists(file)) {
    const std::string text = readFile(file);
    try {
      expected = decodeGolden(text);
      const std::vector<std::string> lines = splitLines(text);
      if (lines.size() > static_cast<std::size_t>(kRows)) legend = lines[kRows];
    } catch (const std::invalid_argument& fault) {
      if (!updatingGoldens())
        return ::testing::AssertionFailure() << file << " is not a golden screen: " << fault.what() << hint;
    }
  }

  if (updatingGoldens()) {
    std::filesystem::create_directories(file.parent_path());
    // Updating passes whether or not the screen matched, so a run with the variable set reports no
    // differences.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << encodeGolden(actual, legend);
    return ::testing::AssertionSuccess() << "rewrote " << file;
  }
  if (!expected)
    return ::testing::AssertionFailure() << "no golden file " << file << "; the screen is:\n"
                                         << encodeGolden(actual) << hint;
  // After this check, comparing colours means both expected and actual hold attributes, which the
  // loop below dereferences.
  if (expected->attrs.has_value() != colours)
    return ::testing::AssertionFailure() << file << (colours ? " keeps no colours" : " keeps colours the case does not compare")
                                         << hint;

  std::vector<int> textRows, colourRows;
  for (int r = 0; r < kRows; ++r) {
    if (expected->rows[r] != actual.rows[r]) textRows.push_back(r);
    if (colours && !std::equal(expected->attrs->begin() + r * kCols, expected->attrs->begin() + (r + 1) * kCols,
                               actual.attrs->begin() + r * kCols))
      colourRows.push_back(r);
  }
  if (textRows.empty() && colourRows.empty()) return ::testing::AssertionSuccess();

  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the screen differs from " << file << " in " << textRows.size() << " text row(s) and "
          << colourRows.size() << " colour row(s); - golden, + now, ^ differing cells";
  // At most kRowsShown rows of each kind are printed; the header above still gives the full
  // counts.
  for (std::size_t i = 0; i < textRows.size() && i < static_cast<std::size_t>(kRowsShown); ++i) {
    const int r = textRows[i];
    failure << "\ntext row " << r << ":\n  - |" << expected->rows[r] << "|\n  + |" << actual.rows[r] << "|\n     "
            << markDifferences(cellsOf(expected->rows[r]), cellsOf(actual.rows[r]));
  }
  if (!colourRows.empty()) {
    // Both sides in the golden file's symbols, so equal colours show as equal symbols.
    const std::vector<std::string> was = splitLines(encodeGolden(*expected, legend));
    const std::vector<std::string> now = splitLines(encodeGolden(actual, legend));
    for (std::size_t i = 0; i < colourRows.size() && i < static_cast<std::size_t>(kRowsShown); ++i) {
      // Line kRows is the legend, so colour row r is line kRows + 1 + r of the encoded text.
      const std::size_t line = kRows + 1 + colourRows[i];
      failure << "\ncolour row " << colourRows[i] << ":\n  - |" << was[line] << "|\n  + |" << now[line] << "|\n     "
              << markDifferences(symbolsOf(was[line]), symbolsOf(now[line]));
    }
    // Both legends are printed, since a new attribute on the screen shows only as a symbol the
    // file's legend lacks.
    failure << "\n  - " << was[kRows] << "\n  + " << now[kRows];
  }
  return failure << hint;
}

}  // namespace talvo::testing
