// Settings are looked up by name, and a name the settings lack reads as empty without a word:
// every setting name written in the program's source must be one the catalogue defines.
// Names composed in the code ("ZWAZ" + a category suffix) are checked by expanding them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/award_constants.h"
#include "data/settings_catalog.h"
#include "store/value.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

// Texts of the source that look like setting names and are none.
const std::set<std::string> kNotSettings = {
    "ZL", "ZM",  // callsign prefixes of New Zealand
    "ZONE",      // the zone form's variable
    "ZONEMENU",  // a procedure's name
};

std::vector<std::string> wazSuffixes() {
  std::vector<std::string> out;
  for (const char* s : AwardConstants::WAZ_SUFFIX) out.push_back(store::upperCase(s));
  return out;
}

// The names the code composes, by their written part, with every ending the code adds.
const std::map<std::string, std::vector<std::string>>& composedNames() {
  static const std::vector<std::string> kDxccCategories = {"", "F", "CW", "RY", "16", "80", "40", "10", "6", "5B"};
  static const std::map<std::string, std::vector<std::string>> names = {
      {"ZWAZ", wazSuffixes()},
      {"ZAWARDNO", kDxccCategories},
      {"ZSUBDATE", kDxccCategories},
      {"ZHONOR", {"", "F", "CW"}},
      {"ZONES", {"80", "40", "20", "15", "10"}},
  };
  return names;
}

struct NameInSource {
  std::string name;
  bool composed;  // the start of a name the code completes ("ZWAZ" + suffix)
  std::string where;
};

// Every text "Z..." in capitals in the program's source, but for the catalogue itself.
std::vector<NameInSource> namesInSource() {
  // A name is composed when a "+" follows it, or follows the std::string made of it.
  static const std::regex kName(R"re((std::string\()?"(Z[A-Z0-9_]+)"(\s*\+)?(\)\s*\+)?)re");
  std::vector<NameInSource> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(TALVO_SOURCE_DIR) / "src")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    if (entry.path().filename() == "settings_catalog.cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
      for (std::sregex_iterator m(line.begin(), line.end(), kName), end; m != end; ++m)
        found.push_back({(*m)[2], (*m)[3].matched || ((*m)[1].matched && (*m)[4].matched),
                         fs::relative(entry.path(), TALVO_SOURCE_DIR).string() + ":" + std::to_string(number)});
  }
  return found;
}

bool inCatalogue(const std::string& name) {
  if (findSetting(name)) return true;
  for (const std::string& old : obsoleteSettings())
    if (old == name) return true;
  return false;
}

TEST(SettingNames, EveryNameInTheSourceIsInTheCatalogue) {
  const std::vector<NameInSource> names = namesInSource();
  ASSERT_GT(names.size(), 50u) << "the source was not found";
  for (const NameInSource& n : names) {
    if (kNotSettings.count(n.name)) continue;
    if (!n.composed) {
      EXPECT_TRUE(inCatalogue(n.name)) << n.where << ": \"" << n.name << "\" is no setting";
      continue;
    }
    const auto endings = composedNames().find(n.name);
    if (endings == composedNames().end()) {
      ADD_FAILURE() << n.where << ": \"" << n.name << "\" + ... is no setting (or its endings belong in this test)";
      continue;
    }
    for (const std::string& ending : endings->second)
      EXPECT_TRUE(inCatalogue(n.name + ending)) << n.where << ": \"" << n.name + ending << "\" is no setting";
  }
}

// The check itself: it must see a misspelt name and a composed one it does not know.
TEST(SettingNames, TheCheckSeesWhatIsNoSetting) {
  EXPECT_TRUE(inCatalogue("ZSKIPDEL"));
  EXPECT_FALSE(inCatalogue("ZSKIPDLE"));
  EXPECT_TRUE(inCatalogue("ZWAZ80SB"));
  EXPECT_FALSE(inCatalogue("ZWAZ80"));
  for (const auto& [start, endings] : composedNames())
    for (const std::string& ending : endings) EXPECT_TRUE(inCatalogue(start + ending)) << start + ending;
}

}  // namespace
}  // namespace talvo
