// talvo-exchange: the station's log in and out of today's formats, beside the program.
//
//   talvo-exchange export [--since YYYY-MM-DD] [--force] STATION-FOLDER FILE.adi|-
//   talvo-exchange import STATION-FOLDER FILE.adi|FILE.log
//   talvo-exchange confirm [--service lotw|eqsl|card] STATION-FOLDER FILE.adi
//   talvo-exchange countries [--force] [--recheck] STATION-FOLDER [cty.csv|cty.dat]
//   talvo-exchange chart [--force] STATION-FOLDER KIND FILE.svg|-
//   talvo-exchange --help | --version
//
// The station is the one whose settings file lies in the folder (TALVO_CALL chooses among
// several). Exit status: 0 done, 1 a file could not be read or written (the log unchanged),
// 2 wrong arguments, no station, the station in use by TALVO or another talvo-exchange, or
// an export target that must not be written over.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "charts/chart_command.h"
#include "exchange/countries_command.h"
#include "exchange/entity_numbers.h"
#include "exchange/exchange.h"
#include "exchange/station.h"
#include "data/app.h"
#include "platform/platform.h"
#include "store/date.h"
#include "store/faults.h"

namespace {

namespace fs = std::filesystem;
using namespace talvo::exchange;

constexpr const char* kUsage =
    "usage: talvo-exchange export [--since YYYY-MM-DD] [--force] STATION-FOLDER FILE.adi|-\n"
    "       talvo-exchange import STATION-FOLDER FILE.adi|FILE.log\n"
    "       talvo-exchange confirm [--service lotw|eqsl|card] STATION-FOLDER FILE.adi\n"
    "       talvo-exchange countries [--force] [--recheck] STATION-FOLDER [cty.csv|cty.dat]\n"
    "       talvo-exchange chart [--force] STATION-FOLDER KIND FILE.svg|-\n"
    "       talvo-exchange --help | --version\n";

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

void printProblems(const LineProblems& problems) {
  std::cout << problems.total() << " records could not be read:\n";
  for (const LineProblem& p : problems) std::cout << "  line " << p.line << ": " << p.why << "\n";
  if (problems.notListed() > 0) std::cout << "  ... and " << problems.notListed() << " more.\n";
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
  if (s.bandEdgeForFrequency)
    std::cout << s.bandEdgeForFrequency
              << " contacts have a FREQ TALVO cannot keep and keep their BAND (its lower edge as frequency).\n";
  if (s.unknownCountryPrefix)
    std::cout << s.unknownCountryPrefix << " contacts name a country prefix this station's country list lacks.\n";
  if (!s.ignoredFields.empty()) {
    std::cout << "Fields TALVO has no place for (not kept):";
    for (const auto& [name, n] : s.ignoredFields) std::cout << " " << name << " (" << n << ")";
    std::cout << "\n";
  }
  if (s.eqslConfirmations)
    std::cout << s.eqslConfirmations << " contacts confirmed by eQSL were recorded apart (DXCC does not count them).\n";
  if (s.lengthsInCharacters)
    std::cout << s.lengthsInCharacters << " fields give their length in characters, not bytes; read as such.\n";
  if (!s.problems.empty()) printProblems(s.problems);
}

// The command line after the command: its options, then the folder and the file.
struct Arguments {
  std::optional<talvo::store::Date> since;
  std::string sinceText;
  bool force = false;
  ConfirmService service = ConfirmService::Guess;
  std::vector<std::string> names;
};

std::optional<ConfirmService> serviceNamed(const std::string& name) {
  if (name == "lotw") return ConfirmService::Lotw;
  if (name == "eqsl") return ConfirmService::Eqsl;
  if (name == "card") return ConfirmService::Card;
  return std::nullopt;
}

// False (with a word on standard error where the usage alone would not say why) for a
// command line that is none.
bool readArguments(const std::string& command, const std::vector<std::string>& rest, Arguments* out) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string& a = rest[i];
    if (a == "--since" && command == "export" && i + 1 < rest.size()) {
      out->sinceText = rest[++i];
      out->since = isoDay(out->sinceText);
      if (!out->since) {
        std::cerr << "talvo-exchange: --since takes a day written YYYY-MM-DD, not " << out->sinceText << ".\n";
        return false;
      }
    } else if (a == "--force" && command == "export") {
      out->force = true;
    } else if (a == "--service" && command == "confirm" && i + 1 < rest.size()) {
      const auto service = serviceNamed(rest[++i]);
      if (!service) {
        std::cerr << "talvo-exchange: --service takes lotw, eqsl or card, not " << rest[i] << ".\n";
        return false;
      }
      out->service = *service;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return false;
    } else {
      out->names.push_back(a);
    }
  }
  return out->names.size() == 2;
}

int exportCommand(talvo::App& app, const OpenStation& station, const Arguments& a) {
  const EntityNumbers entities = entityNumbers();
  const fs::path file = a.names[1];
  const ExportSummary s = exportLog(app, entities, file, a.since, station.choice().call, a.force);
  // Written to standard output, the log leaves the summary to standard error.
  std::ostream& out = file == "-" ? std::cerr : std::cout;
  out << s.exported << " contacts were written to " << (file == "-" ? "standard output" : file.string()) << ".\n";
  if (s.markedForDeletion) out << s.markedForDeletion << " contacts marked for deletion were left out.\n";
  if (a.since) out << s.beforeSince << " contacts dated before " << a.sinceText << " were left out.\n";
  if (s.withoutEntityNumber)
    out << s.withoutEntityNumber << " contacts have no DXCC entity number (country \"?\" or not on the list).\n";
  return 0;
}

int confirmCommand(talvo::App& app, const Arguments& a) {
  const fs::path file = a.names[1];
  fs::path unmatched = file;
  unmatched += ".unmatched.txt";
  const ConfirmSummary s = confirmFile(app, file, unmatched, a.service);
  std::cout << s.records << " confirmations read.\n"
            << s.matched << " contacts were marked confirmed (" << s.matchedByLotw << " by LoTW, "
            << s.matched - s.matchedByLotw << " by card).\n";
  if (s.eqslRecorded)
    std::cout << s.eqslRecorded << " eQSL confirmations were recorded apart (DXCC does not count them).\n";
  std::cout << s.alreadyConfirmed << " were confirmed already.\n"
            << s.unmatched << " match no logged contact.\n";
  if (s.notConfirmations) std::cout << s.notConfirmations << " records confirm nothing.\n";
  if (!s.unmatchedList.empty()) std::cout << "They are listed in " << s.unmatchedList.string() << ".\n";
  if (!s.problems.empty()) printProblems(s.problems);
  return 0;
}

int run(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string& command = args[0];
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version") {
    std::cout << "talvo-exchange " << talvo::kProgramVersion << "\n";
    return 0;
  }
  if (command == "countries")
    return countriesCommand(std::vector<std::string>(args.begin() + 1, args.end()), shippedDirectory());
  if (command == "chart") return talvo::chartCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  if (command != "export" && command != "import" && command != "confirm") return usage();
  Arguments a;
  if (!readArguments(command, std::vector<std::string>(args.begin() + 1, args.end()), &a)) return usage();

  const char* envCall = std::getenv("TALVO_CALL");
  OpenStation::Status status;
  std::string error;
  auto station = OpenStation::open(a.names[0], envCall ? envCall : "", &status, &error);
  if (!station) {
    std::cerr << "talvo-exchange: " << error << "\n";
    return 2;
  }
  talvo::App& app = station->app();
  try {
    if (command == "export") return exportCommand(app, *station, a);
    if (command == "confirm") return confirmCommand(app, a);
    const EntityNumbers entities = entityNumbers();
    printImport(importFile(app, entities, a.names[1]));
  } catch (const ExchangeRefusal& e) {
    std::cerr << "talvo-exchange: " << e.what() << "\n";
    return 2;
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
    std::cerr << "talvo-exchange: " << inWords(e) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "talvo-exchange: " << e.what() << "\n";
  }
  return 1;
}
