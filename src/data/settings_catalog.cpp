/*
 * Builds the settings catalogue once and answers look-ups by name against it. Small helpers fix
 * each entry's type, width and default. Families of settings are spelled out in loops by appending
 * a category, band or zone suffix to a stem. setInstallationDefaults copies the catalogue into the
 * live Settings, asking installationDefault for each entry, so the GMT offset is read from the
 * clock at that moment. It then overwrites ZLASTLOG with a value derived from the award start
 * date.
 */
#include "data/settings_catalog.h"

#include <algorithm>
#include <cctype>

#include "platform/clock.h"

namespace talvo {
namespace {

using store::Value;
using store::ValueType;

// Pads the default with blanks, or cuts it, to exactly the setting's width; an empty default for a
// six-character setting becomes six blanks.
SettingDef text(const std::string& name, int width, const std::string& value) {
  std::string padded = value;
  padded.resize(width, ' ');
  return SettingDef{name, ValueType::Character, width, Value(padded)};
}

// A Y/N setting is stored as one-character text, not as a logical value.
SettingDef yesNo(const std::string& name, const char* value) { return text(name, 1, value); }

SettingDef number(const std::string& name, int width, double value) {
  return SettingDef{name, ValueType::Numeric, width, Value(value)};
}

SettingDef date(const std::string& name) { return SettingDef{name, ValueType::Date, 8, Value(store::Date())}; }

SettingDef logical(const std::string& name, bool value) { return SettingDef{name, ValueType::Logical, 1, Value(value)}; }

std::vector<SettingDef> buildCatalog() {
  std::vector<SettingDef> c = {
      yesNo("ZINTDATE", "Y"),
      yesNo("ZCARRYDATE", "Y"),
      number("ZSET_GMT", 3, 0),  // installationDefault: the host's offset
      yesNo("ZRECDEL", "N"),
      yesNo("ZSKIPDEL", "Y"),
      yesNo("ZBEEP_ON", "Y"),
      yesNo("ZKWIKMODE", "N"),
      number("ZPRINTER", 1, 1),
      number("ZPRINT_IO", 1, 1),
      number("ZLABELS", 1, 1),
      text("ZNAME", 25, "Pat Operator"),
      text("ZADDRESS1", 25, "123 Antenna Lane"),
      text("ZADDRESS2", 25, "Anytown, PA 19000"),
      text("ZADDRESS3", 25, "USA"),
      number("ZLATITUDE", 3, 40),
      yesNo("ZNORTSOUTH", "N"),
      number("ZLONGITUDE", 3, 75),
      yesNo("ZEASTWEST", "W"),
      text("ZOLDCALLS", 25, "WN3ABC"),
      text("ZSIGNATURE", 20, "73, Pat"),
      text("ZCOMMENTS", 35, "Thank you for the CQWW contest QSO!"),
      text("ZARRLEXP", 15, "31/12/89"),
      text("ZPOSTAGE", 20, "certified mail"),
      text("ZPAYMENT", 20, "personal check"),
  };
  // Each category yields a number and a submission date. "CW" gives ZAWARDNOCW and ZSUBDATECW, and
  // the empty category gives plain ZAWARDNO and ZSUBDATE, making twenty settings from ten
  // categories.
  for (const char* cat : {"", "F", "CW", "RY", "16", "80", "40", "10", "6", "5B"}) {
    c.push_back(text(std::string("ZAWARDNO") + cat, 6, ""));
    c.push_back(date(std::string("ZSUBDATE") + cat));
  }
  for (const char* cat : {"", "F", "CW"}) c.push_back(yesNo(std::string("ZHONOR") + cat, "N"));
  for (const char* band : {"160", "17", "12", "6"}) c.push_back(yesNo(std::string("Z5B") + band, "N"));
  // The composed name is upper-cased like every other catalogue name, because findSetting compares
  // the normalized key with the stored name exactly.
  for (const char* suffix : AwardConstants::WAZ_SUFFIX) {
    c.push_back(text(store::upperCase(std::string("ZWAZ") + suffix), 6, ""));
  }
  for (const char* band : {"80", "40", "20", "15", "10"}) c.push_back(text(std::string("ZONES") + band, 40, ""));
  // The station's live links: all off until the operator names them; every peer on this
  // machine unless the operator names another.
  c.push_back(logical("ZRIG_ON", false));
  c.push_back(text("ZRIG_ADDR", kLinkAddressWidth, "127.0.0.1:4532"));
  c.push_back(logical("ZWSJT_ON", false));
  c.push_back(text("ZWSJT_ADDR", kLinkAddressWidth, "127.0.0.1"));
  c.push_back(number("ZWSJT_PORT", 5, 2237));
  c.push_back(text("ZWSJT_FROM", kLinkAddressWidth, "127.0.0.1"));
  c.push_back(logical("ZCLU_ON", false));
  c.push_back(text("ZCLU_ADDR", kLinkAddressWidth, ""));
  c.push_back(text("ZCLU_CALL", 12, ""));
  c.push_back(number("ZSPOT_MIN", 3, 15));
  c.push_back(text("ZLASTLOG", 23, ""));  // filled from STDATE by setInstallationDefaults
  // ZVERSION defaults to empty text rather than to blanks of its width, and
  // setInstallationDefaults never assigns it.
  c.push_back(SettingDef{"ZVERSION", ValueType::Character, 4, Value(std::string())});
  return c;
}

}  // namespace

const std::vector<SettingDef>& settingsCatalog() {
  // A function-local static is built on the first call and then shared. Pointers returned by
  // findSetting therefore stay valid for the whole run.
  static const std::vector<SettingDef> catalog = buildCatalog();
  return catalog;
}

const SettingDef* findSetting(const std::string& name) {
  // Normalizes the name the way Settings does, then walks the catalogue in order looking for an
  // exact match.
  const std::string key = Settings::key(name);
  for (const SettingDef& def : settingsCatalog())
    if (def.name == key) return &def;
  return nullptr;
}

store::Value installationDefault(const SettingDef& def) {
  // Read from the clock on each call, so the value reflects the host's zone at installation time
  // rather than anything fixed in the catalogue.
  if (def.name == "ZSET_GMT") return Value(static_cast<double>(platform::Clock::hoursBehindGmtNow()));
  return def.installDefault;
}

void setInstallationDefaults(Settings& settings, const AwardConstants& constants) {
  for (const SettingDef& def : settingsCatalog()) {
    if (def.name == "ZVERSION") continue;
    settings.set(def.name, installationDefault(def));
  }
  // Runs after the loop, so ZLASTLOG's blank catalogue default is replaced by the formatted STDATE
  // followed by fifteen blanks.
  settings.set("ZLASTLOG", store::formatDate(constants.STDATE, store::DateFormat{}) + std::string(15, ' '));
}

const std::vector<std::string>& obsoleteSettings() {
  static const std::vector<std::string> names = {
      "ZCOLOR",  "ZDRIVE",   "ZPRINTDEV", "ZWAZ5BTOT", "ZDXLABELS", "ZSKIPEMPT", "ZWAZ16",  "ZDATDISK",
      "ZMEMFILE", "ZQSO",    "ZQSORAW",   "ZQSOPFX",   "ZQSOCALL",  "ZCTYRAW",   "ZCTY",    "ZCTYPFX",
      "ZOBLRAW", "ZOBL",     "ZOBLI",     "ZDXPXRAW",  "ZDXPX",     "ZDXPXI",    "ZCTQSO",  "ZNAQSO",
      "ZSCRAP",  "ZSCRAP2",  "ZSPOOL1",   "ZSPOOL2",   "ZSPOOL3"};
  return names;
}

}  // namespace talvo
