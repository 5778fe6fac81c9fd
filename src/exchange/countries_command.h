// talvo-exchange countries: a newer country file (cty.csv or cty.dat) taken into a station.
//
//   talvo-exchange countries [--force] [--recheck] STATION-FOLDER [FILE]
//
// Without FILE, Debian's hamradio-files when it is installed and newer than the station's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace talvo::exchange {

inline constexpr const char* kCountriesUsage =
    "       talvo-exchange countries [--force] [--recheck] STATION-FOLDER [cty.csv|cty.dat]\n";

// Runs the command on its arguments (those after "countries"); the exit status: 0 done or
// nothing to do, 1 the file refused or a table that could not be written (nothing changed),
// 2 wrong arguments or no station.
int countriesCommand(const std::vector<std::string>& args, const std::filesystem::path& shipped,
                     const std::filesystem::path& systemFiles = "/usr/share/hamradio-files");

}  // namespace talvo::exchange
