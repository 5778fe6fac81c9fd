// Looking at the screen from a test: "row N contains ...", text at a place, its colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace talvo::testing {

// Row text as shown (UTF-8, trailing blanks removed).
std::string rowText(const platform::Screen& screen, int row);
// `length` cells from (row, col) as shown, blanks kept.
std::string textAt(const platform::Screen& screen, int row, int col, int length);
// The whole screen, one line per row: for failure messages.
std::string screenText(const platform::Screen& screen);

::testing::AssertionResult RowContains(const platform::Screen& screen, int row, std::string_view text);
::testing::AssertionResult RowIsBlank(const platform::Screen& screen, int row);
// Row `row` of a screen dump of the headless backend (UTF-8, trailing blanks removed); ""
// for a row the dump lacks.
std::string dumpRow(const std::string& dump, int row);
// The text stands exactly at (row, col).
::testing::AssertionResult TextAt(const platform::Screen& screen, int row, int col, std::string_view text);
// Every cell of the text at (row, col) has this attribute.
::testing::AssertionResult AttrAt(const platform::Screen& screen, int row, int col, int length, std::uint8_t attr);

}  // namespace talvo::testing
