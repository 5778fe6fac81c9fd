// The stored modes, their award groups and the one mapping to ADIF's MODE and SUBMODE.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rules/mode_table.h"

namespace talvo {
namespace {

TEST(RulesModeTable, AwardGroupsOfStoredModes) {
  struct Case {
    const char* stored;
    bool known;
    ModeGroup group;
    const char* modeClass;  // MODECLASS
  };
  const Case cases[] = {
      // the spec's own modes keep their groups and give themselves in keys
      {"SSB ", true, ModeGroup::kPhone, "SSB "},
      {"CW  ", true, ModeGroup::kCw, "CW  "},
      {"RTTY", true, ModeGroup::kDigital, "RTTY"},
      {"AM  ", true, ModeGroup::kPhone, "AM  "},
      {"FM  ", true, ModeGroup::kPhone, "FM  "},
      {"SSTV", true, ModeGroup::kNone, "SSTV"},
      // today's digital modes count where RTTY does
      {"FT8 ", true, ModeGroup::kDigital, "RTTY"},
      {"FT4", true, ModeGroup::kDigital, "RTTY"},
      {"JT65", true, ModeGroup::kDigital, "RTTY"},
      {"PSK3", true, ModeGroup::kDigital, "RTTY"},
      {"OLIV", true, ModeGroup::kDigital, "RTTY"},
      {"VARA", true, ModeGroup::kDigital, "RTTY"},
      {"DATA", true, ModeGroup::kDigital, "RTTY"},
      // the sidebands are SSB; digital voice is phone but not SSB; PCW is CW
      {"USB ", true, ModeGroup::kPhone, "SSB "},
      {"LSB", true, ModeGroup::kPhone, "SSB "},
      {"C4FM", true, ModeGroup::kPhone, "C4FM"},
      {"PCW ", true, ModeGroup::kCw, "CW  "},
      // texts of no known mode: Mixed only, as the spec has it
      {"XYZ ", false, ModeGroup::kNone, "XYZ "},
      {"ft8 ", false, ModeGroup::kNone, "ft8 "},
      {" FT8", false, ModeGroup::kNone, " FT8"},
      {"    ", false, ModeGroup::kNone, "    "},
      {"OLIVIA", false, ModeGroup::kNone, "OLIVIA"}};
  for (const auto& c : cases) {
    EXPECT_EQ(isKnownMode(c.stored), c.known) << "'" << c.stored << "'";
    EXPECT_EQ(modeGroup(c.stored), c.group) << "'" << c.stored << "'";
    EXPECT_EQ(MODECLASS(c.stored), c.modeClass) << "'" << c.stored << "'";
  }
}

// The rows fit the field, can be typed on the form (letters and digits), name ADIF's lists,
// and every exact row reads back as itself.
TEST(RulesModeTable, EveryRowIsAStoredTextWithItsAdifPair) {
  std::set<std::string> seen;
  for (const ModeEntry& e : modeTable()) {
    const std::string stored = e.stored;
    EXPECT_TRUE(seen.insert(stored).second) << stored << " twice";
    EXPECT_GE(stored.size(), 2u) << stored;
    EXPECT_LE(stored.size(), 4u) << stored;
    for (char c : stored) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << stored;
    EXPECT_TRUE(isAdifMode(e.adifMode, e.adifSubmode)) << stored << " " << e.adifMode << "/" << e.adifSubmode;
    EXPECT_EQ(modeEntry(stored + std::string(4 - stored.size(), ' ')), &e) << stored;
    const AdifModeName adif = adifModeOf(stored);
    EXPECT_EQ(adif.adifMode, e.adifMode);
    EXPECT_EQ(adif.adifSubmode, e.adifSubmode);
    EXPECT_EQ(adif.exact, e.exact);
    if (e.exact) {
      EXPECT_EQ(storedModeOf(e.adifMode, e.adifSubmode), stored) << stored;
    }
  }
}

TEST(RulesModeTable, StoredModesToAdif) {
  struct Case {
    const char* stored;
    const char* adifMode;
    const char* adifSubmode;
    bool exact;
  };
  const Case cases[] = {
      {"SSB ", "SSB", "", true},          {"RTTY", "RTTY", "", true},
      {"AMTO", "TOR", "AMTORFEC", true},  {"PAC2", "PAC", "PAC2", true},
      {"PSK3", "PSK", "PSK31", true},     {"ASCI", "RTTY", "ASCI", true},
      {"USB ", "SSB", "USB", false},      {"LSB ", "SSB", "LSB", false},
      {"C4FM", "DIGITALVOICE", "C4FM", true}, {"DSTA", "DIGITALVOICE", "DSTAR", true},
      {"FT8 ", "FT8", "", true},          {"FT4 ", "MFSK", "FT4", true},
      {"JS8 ", "MFSK", "JS8", true},      {"OLIV", "OLIVIA", "", true},
      {"VARA", "DYNAMIC", "VARA HF", true}, {"MFSK", "MFSK", "", true},
      // no ADIF name of its own: the nearest MODE, and the caller is told
      {"DATA", "RTTY", "", false},        {"THRO", "THRB", "", false},
      {"SSBX", "SSB", "", false},         {"PSK5", "PSK", "", false},
      {"XYZ ", "RTTY", "", false},        {"ft8 ", "FT8", "", false},
      {"    ", "RTTY", "", false}};
  for (const auto& c : cases) {
    const AdifModeName adif = adifModeOf(c.stored);
    EXPECT_EQ(adif.adifMode, c.adifMode) << "'" << c.stored << "'";
    EXPECT_EQ(adif.adifSubmode, c.adifSubmode) << "'" << c.stored << "'";
    EXPECT_EQ(adif.exact, c.exact) << "'" << c.stored << "'";
    EXPECT_TRUE(isAdifMode(adif.adifMode, adif.adifSubmode)) << "'" << c.stored << "'";
  }
}

TEST(RulesModeTable, AdifModesToStoredText) {
  struct Case {
    const char* adifMode;
    const char* adifSubmode;
    const char* stored;  // nullptr: no mode of ADIF's
  };
  const Case cases[] = {
      {"SSB", "USB", "SSB"},   {"ssb", "lsb", "SSB"},   {"USB", "", "SSB"},     {"SSB", "", "SSB"},
      {"FT8", "", "FT8"},      {"MFSK", "FT4", "FT4"},  {"mfsk", "js8", "JS8"}, {"MFSK", "MFSK16", "MFSK"},
      {"PSK", "PSK31", "PSK3"}, {"PSK31", "", "PSK3"},  {"PSK", "PSK63RC10", "PSK"},
      {"JT65", "JT65B", "JT65"}, {"JT65A", "", "JT65"}, {"OLIVIA", "OLIVIA 8/250", "OLIV"},
      {"DYNAMIC", "VARA HF", "VARA"}, {"TOR", "AMTORFEC", "AMTO"}, {"AMTORFEC", "", "AMTO"},
      {"DIGITALVOICE", "DSTAR", "DSTA"}, {"DSTAR", "", "DSTA"}, {"C4FM", "", "C4FM"},
      {"RTTY", "ASCI", "ASCI"}, {" CW ", "", "CW"},     {"SSB", "FT4", "SSB"},
      {"", "", nullptr},       {"DATA", "", nullptr},   {"PACTOR", "", nullptr}, {"", "FT4", nullptr}};
  for (const auto& c : cases) {
    const std::optional<std::string> stored = storedModeOf(c.adifMode, c.adifSubmode);
    if (c.stored) {
      EXPECT_EQ(stored, c.stored) << c.adifMode << "/" << c.adifSubmode;
    } else {
      EXPECT_EQ(stored, std::nullopt) << c.adifMode << "/" << c.adifSubmode;
    }
  }
  // One name, as a radio's or a decoder's mode gives it.
  EXPECT_EQ(storedModeOfName("FT4"), "FT4");
  EXPECT_EQ(storedModeOfName("VARA HF"), "VARA");
  EXPECT_EQ(storedModeOfName("PKTUSB"), std::nullopt);
}

}  // namespace
}  // namespace talvo
