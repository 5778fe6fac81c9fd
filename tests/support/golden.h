// Whole screens kept as files under tests/golden/, so a test sees every cell of a screen and
// a reviewer sees a change to it as a plain diff.
//
// A golden file holds the 25 rows as the screen shows them (UTF-8, trailing blanks removed),
// then, when colours are kept, a legend line and 25 rows of 80 symbols, one per cell:
//
//   colours: a=71 b=1F c=07
//   aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
//
// Each symbol stands for one attribute byte (hexadecimal in the legend); symbols are given
// in the order the attributes first appear, reading row by row.
//
//   EXPECT_TRUE(MatchesGolden(screen, "main_menu", true));
//
// With TALVO_GOLDEN_UPDATE=1 in the environment MatchesGolden writes the file instead of
// comparing (for a change that was looked at and is wanted).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace talvo::testing {

struct GoldenScreen {
  std::array<std::string, platform::Screen::kRows> rows;  // UTF-8, trailing blanks removed
  // Attribute of every cell, row by row; absent when the file keeps no colours.
  std::optional<std::array<std::uint8_t, platform::Screen::kRows * platform::Screen::kCols>> attrs;
};

GoldenScreen goldenOf(const platform::Screen& screen, bool colours);

// The file text of a screen. `symbolsFrom` (a legend line) keeps the symbols of another
// file for the attributes it names, so that a diff against it lines up; attributes it
// lacks get the next free symbols.
std::string encodeGolden(const GoldenScreen& golden, const std::string& symbolsFrom = {});
// Reads file text back; throws std::invalid_argument, naming the line, when it is not one.
GoldenScreen decodeGolden(const std::string& text);

// The folder the golden files live in (tests/golden of the source tree).
std::filesystem::path goldenDir();
// True when TALVO_GOLDEN_UPDATE=1: golden files are rewritten instead of compared.
bool updatingGoldens();

// Compares the screen with tests/golden/<name>.txt (colours too when `colours`), or rewrites
// that file when updating. A failure lists the first differing text and colour rows.
::testing::AssertionResult MatchesGolden(const platform::Screen& screen, const std::string& name, bool colours);

}  // namespace talvo::testing
