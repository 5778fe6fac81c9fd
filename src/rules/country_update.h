// Taking a newer country file into a station: what it changes (countries added, prefixes
// moved, exact calls added and removed), refused when it would drop a country still on the
// list unless forced, dated backups of the tables it rewrites first, then COUNTRY given the
// new countries and the dated prefix table the new rows (rules/today_table.h). Contacts keep
// their country unless a re-check is asked for: each is then resolved again by its date.
//
// Also the shipped countries and dated prefix table for a station installed before them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "rules/country_file.h"
#include "rules/today_table.h"

namespace talvo {

class App;

struct CountryUpdateOptions {
  bool force = false;    // take a file that drops a current country, or is older than the station's
  bool recheck = false;  // resolve every contact again by its date
  std::filesystem::path shipped;  // the folder of the shipped tables (the program disk)
};

struct CountryUpdateReport {
  struct Move {
    std::string call, from, to;  // a prefix or exact call and the countries (prefixes)
  };
  struct Recheck {
    std::string call, date, from, to;
  };

  std::string oldVersion, newVersion;
  std::vector<NewCountry> countriesAdded;
  std::vector<std::string> countriesDropped;  // current countries the file lacks ("OK")
  std::vector<Move> prefixesMoved;
  std::vector<std::string> prefixesAdded, prefixesRemoved;
  std::vector<Move> exactMoved;
  std::vector<std::string> exactAdded, exactRemoved;
  std::vector<std::string> unnumbered;  // countries of a cty.dat added without an ADIF number
  std::string refusal;                  // why nothing was taken in, "" when it was
  std::vector<std::filesystem::path> backups;
  std::vector<Recheck> rechecked;

  bool taken() const { return refusal.empty(); }
  // The report as lines of text, for the command and the screen alike.
  std::vector<std::string> lines() const;
};

// The station's tables must be open (COUNTRY, and QSO for a re-check). Throws the store's
// faults when a table cannot be written; the backups are made before anything is written.
CountryUpdateReport updateCountries(App& app, const CountryFile& file, const CountryUpdateOptions& options);

// Gives a station installed before the dated prefix table the shipped one (DXTODAY.DBF of
// the folder `shipped`), and its COUNTRY the shipped countries (DXC.DBF) it lacks and the
// deletions since. Leaves a station that has its own table as it is. COUNTRY must be open in
// its area with its index.
void takeShippedCountries(App& app, const std::filesystem::path& shipped);

// Debian's country files: the newest of them when hamradio-files is installed, or "".
std::filesystem::path systemCountryFile(const std::filesystem::path& folder = "/usr/share/hamradio-files");

}  // namespace talvo
