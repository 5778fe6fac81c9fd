// The memory-variable file (.MEM) of dBASE: per variable a 32-byte header (name upper case in
// bytes 0-10 padded with zero bytes; type letter with the high bit set in byte 11: 0xC3
// character, 0xCE numeric, 0xC4 date, 0xCC logical; bytes 16/17 the text length including
// its zero byte, or the numeric width and decimals, or 1/0 for date and logical; all else
// zero) followed by the value (text and a zero byte; numbers and dates as 8-byte
// little-endian doubles, a date as its Julian day number; a logical as one byte 1 or 0),
// and one byte 0x1A after the last variable.
//
// A file is written to a temporary file beside it and renamed over the old one, so a failed
// save leaves the previous settings whole. A file is read completely and checked before a
// single variable is assigned, so a damaged file changes nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/file_io.h"
#include "store/memory_variables.h"

namespace talvo::store {

// dBASE keeps an empty date as this reserved day number; a zero (as some other writers
// leave it) is read as empty too.
inline constexpr double kEmptyDateValue = 1e100;

using MemoryEntries = std::vector<std::pair<std::string, Value>>;

std::string encodeMemoryFile(const MemoryEntries& entries);
// Throws DatabaseFault (naming dosName) for anything that is not a whole, sound .MEM file.
MemoryEntries decodeMemoryFile(std::string_view bytes, const std::string& dosName);

// Saves every variable whose name matches the skeleton (e.g. "Z*"), replacing the file.
void saveMemoryFile(const std::filesystem::path& path, const std::string& dosName, const MemoryVariables& variables,
                    std::string_view pattern, FileEnv env = {});
// Restores every variable of the file, creating or assigning; others keep their values.
// Returns how many variables were restored.
std::size_t restoreMemoryFile(const std::filesystem::path& path, const std::string& dosName,
                              MemoryVariables& variables, FileEnv env = {});

}  // namespace talvo::store
