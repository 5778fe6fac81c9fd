// The country files that loggers share today (cty.dat and cty.csv, the same facts in two
// layouts): the DXCC entities with their prefixes, exact calls ("=CALL"), per-prefix CQ zones
// ("AA0(4)") and positions, and the file's version ("=VER20230502"). Read whole and checked
// before anything is done with it: a damaged or hostile file is refused with the line at
// fault, never half taken in.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/date.h"

namespace talvo {

struct CountryFileAlias {
  std::string text;  // upper case, letters, digits and "/"
  bool exact = false;
  int cqZone = 0;  // the zone given with this prefix or call, 0 when none
};

struct CountryFileEntity {
  std::string name;
  std::string primary;   // the entity's prefix as the file names it, without the "*"
  bool waeOnly = false;  // "*": counted by other awards only, a part of its DXCC parent
  int dxcc = 0;          // the ADIF entity number; cty.dat does not carry it (0)
  int cqZone = 0;
  double latitude = 0;   // north positive
  double longitude = 0;  // EAST positive (the files write west positive)
  std::vector<CountryFileAlias> aliases;
};

struct CountryFile {
  std::string version;  // "20230502", "" when the file names none
  store::Date date;     // the version as a date, empty when none
  bool numbered = false;  // cty.csv: every entity carries its ADIF number
  std::vector<CountryFileEntity> entities;
};

class CountryFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest country file taken in; today's are about a third of a megabyte.
inline constexpr std::uintmax_t kCountryFileMaxBytes = 8u << 20;
// The longest prefix or exact call kept (the Testpfx width of the dated prefix table).
inline constexpr std::size_t kCountryFileMaxAlias = 15;

// Reads either layout (told apart by its first line). Throws CountryFileError.
CountryFile readCountryFile(const std::filesystem::path& file);
CountryFile parseCountryFile(std::string_view text);

}  // namespace talvo
