#include "utility/setup.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/app.h"
#include "data/layouts.h"
#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "edit/position_checks.h"
#include "links/link_settings.h"
#include "platform/keys.h"
#include "rules/beam_heading.h"
#include "rules/timeset.h"
#include "rules/today_prefixes.h"
#include "shell/helpers.h"

namespace talvo {
namespace {

using store::Value;

// ---- the settings the screens edit --------------------------------------------------

// Every setting the screens show exists with its catalogue type and at least its width, so
// each field edits the kind of value it is meant for. A setting missing from the settings
// file, or of another type there, takes its installation default; nothing is cut.
void prepareSettings(App& app) {
  for (const SettingDef& def : settingsCatalog()) {
    if (def.name == "ZVERSION" || def.name == "ZLASTLOG") continue;
    const Value* current = app.settings.find(def.name);
    if (!current || current->type() != def.type) {
      app.settings.set(def.name, installationDefault(def));
    } else if (current->isText() && static_cast<int>(current->text().size()) < def.width) {
      std::string padded = current->text();
      padded.resize(static_cast<std::size_t>(def.width), ' ');
      app.settings.set(def.name, Value(padded));
    }
  }
}

// The station's position as one text: latitude in three characters, its hemisphere, the
// longitude in three characters and its hemisphere.
std::string stationPosition(const App& app) {
  auto degrees = [&](const char* setting) {
    return store::formatNumber(app.settings.number(setting), 3, 0).value_or("***");
  };
  return degrees("ZLATITUDE") + app.settings.text("ZNORTSOUTH") + degrees("ZLONGITUDE") +
         app.settings.text("ZEASTWEST");
}

// ---- screens, menus and forms -----------------------------------------------------------

std::string padded(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

void newScreen(App& app, const std::string& title) {
  app.forms.clear();
  app.forms.say(1, 0, CENTER(title));
}

// The title on row 1 stays; the rest of the screen is cleared.
void clearBelowTitle(App& app) { app.forms.clearRect(2, 0, 24, 79); }

struct Choice {
  const char* prompt;
  const char* message;
};

// A light-bar menu of one setting, one choice a row from `firstRow` at `col`. The current
// setting is highlighted first; Esc keeps it.
void chooseSetting(App& app, const char* setting, int col, int firstRow, std::span<const Choice> choices) {
  std::vector<forms::MenuItem> items;
  for (const Choice& c : choices)
    items.push_back({firstRow + static_cast<int>(items.size()), col, c.prompt, c.message});
  app.host.keyboard.clear();
  const int choice = app.forms.menu(items, static_cast<int>(app.settings.number(setting)));
  if (choice > 0) app.settings.set(setting, Value(choice));
}

// One entry field of a setting: with a label at (row, col) and the field one blank after
// it, or without a label at (row, col) itself.
struct SettingField {
  int row;
  int col;
  std::string label;
  std::string setting;
  std::string picture;
  forms::Check check = {};
};

// Lays out the fields, empties the type-ahead and reads them in the order given.
void readForm(App& app, const std::vector<SettingField>& fields) {
  for (const SettingField& f : fields) {
    Value& variable = app.settings.ref(f.setting);
    if (f.label.empty()) {
      app.forms.get(f.row, f.col, variable, f.picture, f.check, f.setting);
    } else {
      app.forms.sayGet(f.row, f.col, f.label, variable, f.picture, f.check, f.setting);
    }
  }
  app.host.keyboard.clear();
  app.forms.read();
}

constexpr const char* kYesNo = "@! Y";

// ---- the seven screens ------------------------------------------------------------------

constexpr Choice kPrinters[] = {
    {"Generic      ", "Any printer not on the list below (8-1/2 x 11 inch, 10CPI, 6LPI)"},
    {"IBM Graphics ", "IBM Graphics and Proprinter printers & compatibles"},
    {"Epson (newer)", "Recent Epson dot matrix printers & compatibles"},
    {"Epson FX-80  ", "Older Epson FX-80, FX-100 dot matrix printers & compatibles"},
    {"HP LaserJet  ", "Hewlett Packard LaserJet II/III & compatibles"},
};

constexpr Choice kPorts[] = {
    {"LPT1", "Parallel printer - port 1"}, {"LPT2", "Parallel printer - port 2"},
    {"COM1", "Serial printer - port 1"},   {"COM2", "Serial printer - port 2"},
    {"PRN ", "Nonstandard parallel - port 1"}, {"None", "No printer is connected"},
};

constexpr Choice kLabelFormats[] = {
    {"3-1/2 x   15/16 inch TALVO ", "Common size labels, TALVO format"},
    {"4-3/4 x  1-1/4  inch TALVO ", "Expanded labels, TALVO format"},
    {"  4   x 2-15/16 inch TALVO ", "Multi-QSO labels, TALVO format"},
    {"  5   x    7/16 inch WWDXC ", "Miniature labels, Western Washington DX Club format"},
    {"  5   x    7/16 inch ZEMRI ", "Miniature labels, ZEMRI format"},
};

void hardwareScreens(App& app) {
  newScreen(app, "TALVO Hardware Information");
  app.forms.say(7, 0, CENTER("Select your printer from the list."));
  chooseSetting(app, "ZPRINTER", 33, 9, kPrinters);
  clearBelowTitle(app);
  app.forms.say(7, 0, CENTER("Select the port to which your printer is connected."));
  chooseSetting(app, "ZPRINT_IO", 38, 9, kPorts);
}

// Deleted countries and old callsign forms are seen by look-ups only when ZRECDEL is "Y".
void applyPrefixFilter(App& app) {
  if (app.ws.areaOf("DXPREFIX") == 0) return;
  const int selected = app.ws.selected();
  app.ws.select("DXPREFIX");
  app.ws.setFilter(store::trim(app.settings.text("ZRECDEL")) == "N" ? kDxprefixLiveFilter : "");
  app.ws.select(selected);
}

void optionScreen(App& app, double previousGmtOffset) {
  constexpr std::size_t kLabelWidth = 55;
  struct Option {
    int row;
    const char* label;
    const char* setting;
    const char* picture;
  };
  static constexpr Option kOptions[] = {
      {6, "Display dates in International format?", "ZINTDATE", kYesNo},
      {8, "Carry over dates from previous QSO?", "ZCARRYDATE", kYesNo},
      {10, "# of hours the clock must be set ahead for GMT?", "ZSET_GMT", "#99"},
      {12, "Recognize older callsigns and deleted countries?", "ZRECDEL", kYesNo},
      {14, "Skip deleted countries with no QSOs in DXCC Reference?", "ZSKIPDEL", kYesNo},
      {16, "Enable tones when entering data?", "ZBEEP_ON", kYesNo},
      {18, "Use QuickLog logging mode?  (for DXpeditions, etc.)", "ZKWIKMODE", kYesNo},
  };
  newScreen(app, "TALVO Option Information");
  app.forms.say(20, 11, padded("Version of the country file for today's calls", kLabelWidth) + " " +
                            shownCountryFileVersion(app));
  std::vector<SettingField> fields;
  for (const Option& o : kOptions) fields.push_back({o.row, 11, padded(o.label, kLabelWidth), o.setting, o.picture});
  readForm(app, fields);

  // The clock runs on GMT by the offset in force; a new offset replaces the old one at once.
  // The installation leaves the clock alone: it has not moved it.
  if (!app.INSTALL) {
    TIMESET(app, -previousGmtOffset);
    TIMESET(app, app.settings.number("ZSET_GMT"));
  }
  applyPrefixFilter(app);
}

void labelScreen(App& app) {
  clearBelowTitle(app);
  app.forms.say(7, 0, CENTER("Select a QSL data label format."));
  chooseSetting(app, "ZLABELS", 26, 9, kLabelFormats);
  app.applyDateOrder();
}

void personalScreen(App& app) {
  constexpr int kLabelCol = 20;
  constexpr std::size_t kLabelWidth = 15;
  auto text = [&](int row, const char* label, const char* setting) {
    return SettingField{row, kLabelCol, padded(label, kLabelWidth), setting, ""};
  };
  auto position = [&](int col, const char* setting, const char* picture, forms::Check check) {
    return SettingField{9, col, "", setting, picture, std::move(check)};
  };
  newScreen(app, app.USERCALL + " Personal Information");
  app.forms.say(9, kLabelCol, padded("Lat & Long", kLabelWidth));
  readForm(app, {
      text(4, "Name", "ZNAME"),
      text(5, "Address", "ZADDRESS1"),
      text(6, "", "ZADDRESS2"),
      text(7, "", "ZADDRESS3"),
      position(36, "ZLATITUDE", "###", [&app] { return VALIDLAT(app, app.settings.number("ZLATITUDE")); }),
      position(40, "ZNORTSOUTH", "!", [&app] { return VALIDNS(app, app.settings.text("ZNORTSOUTH")); }),
      position(45, "ZLONGITUDE", "###", [&app] { return VALIDLONG(app, app.settings.number("ZLONGITUDE")); }),
      position(49, "ZEASTWEST", "!", [&app] { return VALIDEW(app, app.settings.text("ZEASTWEST")); }),
      text(11, "Ex Calls", "ZOLDCALLS"),
      text(13, "QSL Signature", "ZSIGNATURE"),
      text(14, "QSL Comments", "ZCOMMENTS"),
      text(16, "ARRL until", "ZARRLEXP"),
      text(18, "Return QSLs", "ZPOSTAGE"),
      text(19, "Paid by", "ZPAYMENT"),
  });
}

void dxccScreen(App& app) {
  constexpr const char* kAwardNumber = "#####!";
  struct Category {
    int row;
    const char* label;
    const char* suffix;  // of ZAWARDNO, ZSUBDATE and ZHONOR
    bool honorRoll;
  };
  static constexpr Category kCategories[] = {
      {7, "DXCC Mixed", "", true},       {8, "DXCC Phone", "F", true},     {9, "DXCC CW", "CW", true},
      {10, "DXCC RTTY", "RY", false},    {12, "DXCC 160 Meters", "16", false}, {13, "DXCC 80 Meters", "80", false},
      {14, "DXCC 40 Meters", "40", false}, {15, "DXCC 10 Meters", "10", false}, {16, "DXCC 6 Meters", "6", false},
      {19, "5 Band DXCC", "5B", false},
  };
  newScreen(app, app.USERCALL + " DXCC Awards Information");
  app.forms.say(5, 21, "Award Number");
  app.forms.say(5, 43, "Last submission");
  app.forms.say(5, 64, "Honor Roll ?");
  app.forms.say(17, 64, "Endorsements");
  app.forms.say(18, 60, "160M  17M  12M  6M");
  std::vector<SettingField> fields;
  for (const Category& c : kCategories) {
    const std::string suffix = c.suffix;
    fields.push_back({c.row, 3, padded(c.label, 20), "ZAWARDNO" + suffix, kAwardNumber});
    fields.push_back({c.row, 47, "", "ZSUBDATE" + suffix, ""});
    if (c.honorRoll) fields.push_back({c.row, 69, "", "ZHONOR" + suffix, kYesNo});
  }
  for (const auto& [col, setting] : {std::pair{62, "Z5B160"}, {67, "Z5B17"}, {72, "Z5B12"}, {77, "Z5B6"}})
    fields.push_back({19, col, "", setting, kYesNo});
  readForm(app, fields);
}

void wazScreen(App& app) {
  constexpr const char* kAwardNumber = "#####!";
  newScreen(app, app.USERCALL + " WAZ Awards Information");
  std::vector<SettingField> fields = {
      {4, 30, " Mixed WAZ #", "ZWAZ", kAwardNumber},   {6, 30, " Phone WAZ #", "ZWAZF", kAwardNumber},
      {8, 30, "   SSB WAZ #", "ZWAZSB", kAwardNumber}, {10, 30, "    CW WAZ #", "ZWAZCW", kAwardNumber},
      {12, 30, "  RTTY WAZ #", "ZWAZRY", kAwardNumber}, {15, 7, "Five Band WAZ #", "ZWAZ5B", kAwardNumber},
  };
  // The ruler numbers the zones 1 to 40 above the band fields, so the mark for zone n
  // stands under zone number n.
  app.forms.say(15, 31, "0000000001111111111222222222233333333334");
  app.forms.say(16, 31, "1234567890123456789012345678901234567890");
  int row = 17;
  for (const char* band : {"80", "40", "20", "15", "10"})
    fields.push_back({row++, 20, std::string(band) + " Meters ", std::string("ZONES") + band, "@!"});
  readForm(app, fields);
}

void singleBandScreen(App& app) {
  constexpr const char* kAwardNumber = "####!";
  struct Band {
    int row;
    const char* band;
    bool allModes;  // a single-band award without mode
    bool phone;     // an SSB award
  };
  static constexpr Band kBands[] = {
      {6, "80", false, true},  {8, "40", false, true},  {10, "30", true, false}, {12, "20", false, true},
      {14, "17", true, true},  {16, "15", false, true}, {18, "12", true, true},  {20, "10", false, true},
  };
  newScreen(app, app.USERCALL + " Single Band WAZ Awards Information");
  std::vector<SettingField> fields = {{4, 2, "160Mtrs #", "ZWAZ160", kAwardNumber}};
  for (const Band& b : kBands) {
    const std::string band = b.band;
    if (b.allModes) fields.push_back({b.row, 2, band + " Mtrs #", "ZWAZ" + band, kAwardNumber});
    if (b.phone) fields.push_back({b.row, 22, band + " SSB #", "ZWAZ" + band + "SB", kAwardNumber});
    fields.push_back({b.row, 42, band + " CW #", "ZWAZ" + band + "CW", kAwardNumber});
    fields.push_back({b.row, 62, band + " RTTY #", "ZWAZ" + band + "RY", kAwardNumber});
  }
  readForm(app, fields);
}

// ---- the station's live links ------------------------------------------------------------

// A field of a link's page: a value the link could not use is refused with the message,
// unless the operator goes back up the page or leaves it.
forms::Check linkCheck(App& app, std::function<bool()> good, const char* message) {
  return [&app, good = std::move(good), message] {
    const int k = app.forms.lastKey();
    if (k == platform::key::kUp || k == platform::key::kCtrlW || good()) return true;
    WARNING(app, message, 2);
    return false;
  };
}

// A peer's address: host:port, or blank while its link is off.
forms::Check peerCheck(App& app, const char* address, const char* on) {
  return linkCheck(
      app,
      [&app, address, on] {
        const std::string text(store::trim(app.settings.text(address)));
        return links::peerAddressOk(text) || (text.empty() && !app.settings.logical(on));
      },
      "Enter host:port, such as 127.0.0.1:4532!");
}

// Blank (this machine), or an address the reader takes.
bool blankOr(App& app, const char* setting, std::optional<std::string> (*address)(std::string_view)) {
  const std::string text(store::trim(app.settings.text(setting)));
  return text.empty() || address(text).has_value();
}

forms::Check wholeNumberCheck(App& app, const char* setting, double low, double high, const char* message) {
  return linkCheck(
      app,
      [&app, setting, low, high] {
        const double n = app.settings.number(setting);
        return n >= low && n <= high && n == static_cast<long>(n);
      },
      message);
}

void linksScreen(App& app) {
  constexpr int kLabelCol = 3;
  constexpr std::size_t kLabelWidth = 30;
  constexpr int kStatusRow = 19;
  auto field = [&](int row, const char* label, const char* setting, const char* picture, forms::Check check = {}) {
    return SettingField{row, kLabelCol, padded(label, kLabelWidth), setting, picture, std::move(check)};
  };
  newScreen(app, app.USERCALL + " Station Links");
  app.forms.say(3, kLabelCol, "The rig, through Hamlib's rigctld");
  app.forms.say(7, kLabelCol, "Contacts logged by WSJT-X");
  app.forms.say(13, kLabelCol, "DX cluster spots");
  if (app.links) {
    int row = kStatusRow;
    for (const std::string& line : app.links->statusLines()) {
      if (row > 23) break;
      app.forms.say(row++, 1, line.substr(0, platform::Screen::kCols - 2));
    }
  }
  readForm(app, {
      field(4, "Read the rig?", "ZRIG_ON", "Y"),
      field(5, "rigctld host:port", "ZRIG_ADDR", "", peerCheck(app, "ZRIG_ADDR", "ZRIG_ON")),
      field(8, "Take WSJT-X's contacts?", "ZWSJT_ON", "Y"),
      field(9, "Listen on address", "ZWSJT_ADDR", "",
            linkCheck(app, [&app] { return blankOr(app, "ZWSJT_ADDR", links::listenAddress); },
                      "Enter an IP address of this machine, such as 127.0.0.1!")),
      field(10, "UDP port", "ZWSJT_PORT", "99999",
            wholeNumberCheck(app, "ZWSJT_PORT", 1, 65535, "Enter a port from 1 to 65535!")),
      field(11, "Take datagrams only from", "ZWSJT_FROM", "",
            linkCheck(app, [&app] { return blankOr(app, "ZWSJT_FROM", links::senderAddress); },
                      "Enter the IP address of the machine WSJT-X runs on!")),
      field(14, "Use the cluster?", "ZCLU_ON", "Y"),
      field(15, "Cluster node host:port", "ZCLU_ADDR", "", peerCheck(app, "ZCLU_ADDR", "ZCLU_ON")),
      field(16, "Login call (blank: station's)", "ZCLU_CALL", "@!"),
      field(17, "Spots live for (minutes)", "ZSPOT_MIN", "999",
            wholeNumberCheck(app, "ZSPOT_MIN", 1, 999, "Enter minutes from 1 to 999!")),
  });
}

}  // namespace

void SETUPDX(App& app) {
  forms::InProcedure in(app.forms, "SETUPDX");
  const int selectedArea = app.ws.selected();
  const std::string previousColours = app.forms.setColour(app.colours.CLRSETUP);
  app.forms.setCursor(true);
  prepareSettings(app);
  app.settings.set("ZVERSION", Value(app.VERSION));
  const double previousGmtOffset = app.settings.number("ZSET_GMT");

  hardwareScreens(app);
  optionScreen(app, previousGmtOffset);
  labelScreen(app);

  app.settings.set("ZSIGNATURE", Value(PAD(app.settings.text("ZSIGNATURE"), 20, ' ')));
  const std::string previousPosition = stationPosition(app);
  personalScreen(app);
  dxccScreen(app);
  wazScreen(app);
  singleBandScreen(app);
  // A new station has no links yet: the installation ends where it always did.
  if (!app.INSTALL) linksScreen(app);

  app.forms.setCursor(false);
  if (stationPosition(app) != previousPosition || app.NEWHEADING) NEWHEADING(app, true);
  saveSettings(app);
  app.forms.setColour(previousColours);
  app.ws.select(selectedArea);
}

}  // namespace talvo
