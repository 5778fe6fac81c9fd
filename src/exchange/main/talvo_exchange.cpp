// talvo-exchange: the station's log in and out of today's formats, beside the program.
//
//   talvo-exchange export [--since YYYY-MM-DD] STATION-FOLDER FILE.adi
//   talvo-exchange import STATION-FOLDER FILE.adi|FILE.log
//   talvo-exchange confirm STATION-FOLDER FILE.adi
//   talvo-exchange countries [--force] [--recheck] STATION-FOLDER [cty.csv|cty.dat]
//
// The station is the one whose settings file lies in the folder (TALVO_CALL chooses among
// several). Exit status: 0 done, 1 a file could not be read or written (the log unchanged),
// 2 wrong arguments, no station, or the station in use by TALVO.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "exchange/countries_command.h"
#include "exchange/entity_numbers.h"
#include "exchange/exchange.h"
#include "exchange/station.h"
#include "platform/platform.h"
#include "store/date.h"
#include "store/faults.h"

namespace {

namespace fs = std::filesystem;
using namespace talvo::exchange;

constexpr const char* kUsage =
    "usage: talvo-exchange export [--since YYYY-MM-DD] STATION-FOLDER FILE.adi\n"
    "       talvo-exchange import STATION-FOLDER FILE.adi|FILE.log\n"
    "       talvo-exchange confirm STATION-FOLDER FILE.adi\n"
    "       talvo-exchange countries [--force] [--recheck] STATION-FOLDER [cty.csv|cty.dat]\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

fs::path shippedDirectory() {
  if (const char* dir = std::getenv("TALVO_SHIPPED"); dir && *dir) return dir;
  const fs::path& exe = talvo::platform::runningProgram();
  if (!exe.has_parent_path()) return fs::current_path();
  return (exe.parent_path() / TALVO_SHIPPED_RELATIVE).lexically_normal();
}

std::optional<talvo::store::Date> isoDay(const std::string& text) {
  int y, m, d;
  char tail;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 ||
      !talvo::store::Date::valid(y, m, d))
    return std::nullopt;
  return talvo::store::Date::fromYmd(y, m, d);
}

// The entity numbers, or none with a word why (the export then writes no DXCC fields and the
// import decides countries by callsign alone).
EntityNumbers entityNumbers() {
  const fs::path table = shippedDirectory() / "DXCCNUM.DBF";
  try {
    return EntityNumbers::read(table);
  } catch (const std::exception& e) {
    std::cerr << "talvo-exchange: no entity numbers (" << table.string() << ": " << e.what() << ")\n";
    return EntityNumbers();
  }
}

void printProblems(const std::vector<LineProblem>& problems) {
  for (const LineProblem& p : problems) std::cout << "  line " << p.line << ": " << p.why << "\n";
}

void printImport(const ImportSummary& s) {
  std::cout << s.format << " file: " << s.records << " contacts read.\n"
            << s.added << " contacts were added.\n"
            << s.duplicates << " contacts were skipped as already logged (same call, date and time).\n"
            << s.unresolvedCountry << " contacts are of undetermined DXCC country and marked as [?].\n"
            << s.unresolvedZone << " contacts are of undetermined CQ zone and marked as [?].\n"
            << s.unresolvedOblast << " contacts are of undetermined Russian oblast and marked as [?].\n";
  for (const auto& [field, n] : s.cut) std::cout << n << " values were cut to the width of " << field << ".\n";
  if (s.replacedCharacters)
    std::cout << s.replacedCharacters << " characters TALVO cannot store were stored as \"?\".\n";
  if (s.frequencyNotKept)
    std::cout << s.frequencyNotKept << " contacts have a frequency TALVO cannot keep (stored as 0).\n";
  if (s.unknownCountryPrefix)
    std::cout << s.unknownCountryPrefix << " contacts name a country prefix this station's country list lacks.\n";
  if (!s.ignoredFields.empty()) {
    std::cout << "Fields TALVO has no place for (not kept):";
    for (const auto& [name, n] : s.ignoredFields) std::cout << " " << name << " (" << n << ")";
    std::cout << "\n";
  }
  if (!s.problems.empty()) {
    std::cout << s.problems.size() << " records could not be read:\n";
    printProblems(s.problems);
  }
}

int run(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string& command = args[0];
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "countries") return countriesCommand(rest, shippedDirectory());
  std::optional<talvo::store::Date> since;
  if (command == "export" && rest.size() >= 2 && rest[0] == "--since") {
    since = isoDay(rest[1]);
    if (!since) {
      std::cerr << "talvo-exchange: --since takes a day written YYYY-MM-DD, not " << rest[1] << ".\n";
      return 2;
    }
    rest.erase(rest.begin(), rest.begin() + 2);
  }
  if ((command != "export" && command != "import" && command != "confirm") || rest.size() != 2) return usage();
  const fs::path folder = rest[0];
  const fs::path file = rest[1];

  const char* envCall = std::getenv("TALVO_CALL");
  OpenStation::Status status;
  std::string error;
  auto station = OpenStation::open(folder, envCall ? envCall : "", &status, &error);
  if (!station) {
    std::cerr << "talvo-exchange: " << error << "\n";
    return 2;
  }
  talvo::App& app = station->app();
  try {
    if (command == "export") {
      const EntityNumbers entities = entityNumbers();
      const ExportSummary s = exportLog(app, entities, file, since, station->choice().call);
      std::cout << s.exported << " contacts were written to " << file.string() << ".\n";
      if (s.markedForDeletion) std::cout << s.markedForDeletion << " contacts marked for deletion were left out.\n";
      if (since) std::cout << s.beforeSince << " contacts dated before " << rest[0] << " were left out.\n";
      if (s.withoutEntityNumber)
        std::cout << s.withoutEntityNumber << " contacts have no DXCC entity number (country \"?\" or not on the list).\n";
    } else if (command == "import") {
      const EntityNumbers entities = entityNumbers();
      printImport(importFile(app, entities, file));
    } else {
      fs::path unmatched = file;
      unmatched += ".unmatched.txt";
      const ConfirmSummary s = confirmFile(app, file, unmatched);
      std::cout << s.records << " confirmations read.\n"
                << s.matched << " contacts were marked confirmed.\n"
                << s.alreadyConfirmed << " were confirmed already.\n"
                << s.unmatched << " match no logged contact.\n";
      if (s.notConfirmations) std::cout << s.notConfirmations << " records confirm nothing.\n";
      if (s.unmatched + s.notConfirmations > 0) std::cout << "They are listed in " << unmatched.string() << ".\n";
      if (!s.problems.empty()) {
        std::cout << s.problems.size() << " records could not be read:\n";
        printProblems(s.problems);
      }
    }
  } catch (const ExchangeError& e) {
    std::cerr << "talvo-exchange: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return run(args);
  } catch (const talvo::store::StoreFault& e) {
    // A damaged table, or a file that could not be written: the log is replaced only as a
    // whole, so it is either as it was or complete.
    std::cerr << "talvo-exchange: " << e.info() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "talvo-exchange: " << e.what() << "\n";
  }
  return 1;
}
