/*
 * Takes a country file into a station. It reads the --force and --recheck flags, then one or two
 * operands: the station and, optionally, the file, falling back to the system's country file. The
 * file is read before the station is opened, so an unreadable file changes nothing. A system file
 * that is not newer than the station's own is skipped unless --force is given. The exit code is 0
 * when done or when there is nothing to do, 1 for an unreadable file or an update that is not
 * taken, and 2 for usage or opening errors.
 */
#include "exchange/countries_command.h"

#include <cstdlib>
#include <iostream>

#include "exchange/station.h"
#include "rules/country_update.h"
#include "rules/today_prefixes.h"
#include "store/faults.h"

namespace talvo::exchange {
namespace {

int usage() {
  std::cerr << "usage:" << (kCountriesUsage + 6);
  return 2;
}

}  // namespace

int countriesCommand(const std::vector<std::string>& args, const std::filesystem::path& shipped,
                     const std::filesystem::path& systemFiles) {
  CountryUpdateOptions options;
  options.shipped = shipped;
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (a == "--force")
      options.force = true;
    else if (a == "--recheck")
      options.recheck = true;
    else if (a.starts_with("--"))
      return usage();
    else
      rest.push_back(a);
  }
  // Exactly one or two operands are accepted: the station first, then an optional file.
  if (rest.empty() || rest.size() > 2) return usage();

  std::filesystem::path file = rest.size() == 2 ? std::filesystem::path(rest[1]) : systemCountryFile(systemFiles);
  // Only the system file is compared by version; a file named on the command line skips that
  // check.
  const bool fromSystem = rest.size() == 1;
  if (file.empty()) {
    std::cerr << "talvo-exchange: no country file named, and Debian's hamradio-files is not installed ("
              << systemFiles.string() << ").\n";
    return 2;
  }
  CountryFile countryFile;
  try {
    countryFile = readCountryFile(file);
  } catch (const CountryFileError& e) {
    std::cerr << "talvo-exchange: the country file cannot be taken in: " << e.what() << "\nNothing was changed.\n";
    return 1;
  }

  const char* envCall = std::getenv("TALVO_CALL");
  OpenStation::Status status;
  std::string error;
  auto station = OpenStation::open(rest[0], envCall ? envCall : "", &status, &error);
  if (!station) {
    std::cerr << "talvo-exchange: " << error << "\n";
    return 2;
  }
  App& app = station->app();
  if (fromSystem && !options.force) {
    const std::string held = todayPrefixes(app).table().version();
    // An empty held version never blocks the update. An equal version counts as nothing to do, and
    // the versions are compared as strings.
    if (!held.empty() && !(held < countryFile.version)) {
      std::cout << "The station's country file (version " << held << ") is as new as " << file.string()
                << " (version " << (countryFile.version.empty() ? "unknown" : countryFile.version)
                << "): nothing to do.\n";
      return 0;
    }
  }
  std::cout << "Country file: " << file.string() << "\n";
  const CountryUpdateReport report = updateCountries(app, countryFile, options);
  for (const std::string& line : report.lines()) std::cout << line << "\n";
  // Whether updateCountries reports the file as taken decides the exit code.
  return report.taken() ? 0 : 1;
}

}  // namespace talvo::exchange
