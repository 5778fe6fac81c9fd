// The folders of src/ are the program's layers. Each may include its own headers and those of
// the layers below it, never one above it or beside it: a subsystem that needs a sibling's
// piece gets that piece moved down into a shared layer instead of tying a knot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top. Folders of one rank are siblings and know nothing of each other.
const std::map<std::string, int> kRank = {
    {"platform", 0},   // host services: screen, keys, tones, clock, drives, printer ports
    {"store", 1},      // dBASE tables, index files, expressions, work areas, settings files
    {"forms", 2},      // screen form services
    {"data", 3},       // the App and program-wide state
    {"shell", 4},      // screen, printer and report helpers, errors, help, title
    {"rules", 5},      // callsign, prefix, band, mode and bearing rules
    {"quickcheck", 6},
    {"qso_list", 6},   // printed from the Edit QSO menu and the QSL menu alike
    {"edit", 7},       // record buffer, record editor, entry forms, Edit QSO menu
    {"award", 8},      // what the three award programmes share
    {"exchange", 8},   // ADIF and Cabrillo in and out: resolution and the duplicate set of edit/
    {"dxcc", 9},
    {"zones", 9},
    {"oblasts", 9},
    {"links", 9},      // the radio, WSJT-X and cluster clients: exchange/ takes their contacts in
    {"qsl", 10},       // tagging runs the three status passes
    {"charts", 10},    // the hunt's charts: the award passes' figures drawn on screen and as SVG
    {"spots", 10},     // the DX spots screen: the cluster's spots marked by the "needed" answer
    {"utility", 11},   // the import tags and prints labels
    {"install", 12},   // the installation runs the station setup
    {"top", 13},       // start-up and the main menu, which call every subsystem
    {"", 14},          // main.cpp
    {"exchange/main", 14},  // talvo-exchange's main, which dispatches to every command
};

// The screen forms edit values and dates but know nothing of tables: of the store they see
// only these headers.
const std::map<std::string, std::set<std::string>> kNarrow = {
    {"forms", {"store/value.h", "store/date.h"}},
};

struct Include {
  std::string file;
  int line;
  std::string target;
};

std::vector<Include> projectIncludes(const fs::path& src) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (std::regex_search(text, m, kInclude))
        found.push_back({fs::relative(entry.path(), src).generic_string(), line, m[1]});
    }
  }
  return found;
}

std::string folderOf(const std::string& path) {
  // A program's main file sits above everything it links, as main.cpp does.
  if (path.starts_with("exchange/main/")) return "exchange/main";
  const auto slash = path.find('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Why an include breaks the layering, or "" when it keeps it.
std::string violation(const std::string& file, const std::string& target) {
  const std::string from = folderOf(file);
  const std::string to = folderOf(target);
  if (!kRank.count(from)) return "folder '" + from + "' has no place in the layer table";
  if (!kRank.count(to)) return "includes from '" + to + "', which has no place in the layer table";
  if (from == to) return "";
  if (kRank.at(to) >= kRank.at(from)) return "includes '" + to + "', which is not below '" + from + "'";
  if (auto narrow = kNarrow.find(from); narrow != kNarrow.end() && to == "store" && !narrow->second.count(target))
    return "'" + from + "' may see only the store's value and date headers";
  return "";
}

TEST(IncludeLayers, EveryIncludeOfTheProgramPointsDown) {
  const std::vector<Include> includes = projectIncludes(fs::path(TALVO_SOURCE_DIR) / "src");
  ASSERT_GT(includes.size(), 100u);
  for (const Include& inc : includes) {
    const std::string why = violation(inc.file, inc.target);
    EXPECT_EQ(why, "") << inc.file << ":" << inc.line << " #include \"" << inc.target << "\"";
  }
}

TEST(IncludeLayers, TheCheckItselfCatchesKnots) {
  struct Case {
    const char* file;
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {"edit/editor.cpp", "edit/editor.h", true},
      {"edit/editor.cpp", "rules/callsign.h", true},
      {"rules/callsign.cpp", "edit/editor.h", false},       // up
      {"dxcc/dxcc_menu.cpp", "zones/zone_status.h", false},  // beside
      {"dxcc/dxcc_menu.cpp", "award/band_step.h", true},
      {"forms/read.cpp", "store/value.h", true},
      {"forms/read.cpp", "store/workspace.h", false},        // forms know no tables
      {"main.cpp", "top/talvo.h", true},
      {"exchange/main/talvo_exchange.cpp", "charts/chart_command.h", true},
      {"exchange/adif.cpp", "charts/chart.h", false},         // up
      {"charts/chart.cpp", "dxcc/dxcc_status.h", true},
      {"charts/chart.cpp", "qsl/qsl_menu.h", false},        // beside
      {"newthing/a.cpp", "store/value.h", false},            // a folder without a place
  };
  for (const Case& c : cases) EXPECT_EQ(violation(c.file, c.target).empty(), c.allowed) << c.file << " -> " << c.target;
}

}  // namespace
