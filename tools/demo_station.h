// The demo station of README's "make run": installed through the program's own installation
// (every default kept), then a log of contacts a DX hunter of 1978 to mid-1992 could really
// have made, each resolved by the program's own rules. Reproducible: the same seed gives the
// same log.
//
// What makes the log plausible:
//  * each mode lies in its band's segment of the US band plan of the time (CW and RTTY at the
//    bottom, phone higher up, no phone at all on 30 m, FM only at the top of 10 m and on 6 m),
//    where the program's own mode fill would put it;
//  * a band carries contacts only from the year after it opened to amateurs: 30 m from 1983,
//    12 m from 1986, 17 m from 1990; 6 m only in the sunspot-maximum years and to the Americas;
//  * contest contacts fall on the real contest weekends (CQ WW, ARRL DX, CQ WPX, CQ 160 m,
//    ARRL 10 m) on the contest's mode and on contest bands only (never 30, 17 or 12 m);
//    DXpeditions bring a burst of contacts with one rare call over a week or two, on several
//    bands; the rest are everyday contacts on any day;
//  * callsigns take the forms the stations of each country used: the area digit where the
//    country's prefix has none ("4X4ABC", "3DA0AB", "A61AB"), nothing after a complete call
//    ("4U1ITU"), the usual prefixes of the big countries, and every call resolves to the
//    country it was made for; dates lie inside that country's DXCC life.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "install/install.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "rules/callsign.h"
#include "rules/prefix_lookup.h"
#include "rules/rule_functions.h"
#include "rules/special_rules.h"
#include "store/date.h"

namespace talvo::demo {

using store::Date;

inline constexpr unsigned kDefaultSeed = 19920615;
inline constexpr int kDefaultContacts = 2000;
inline constexpr int kPrintToDisk = 6;  // the printer port setting "None"
// The demo machine's clock when the station is installed; the log ends the day before.
inline constexpr const char* kInstallClock = "1992-07-01 12:00:00";
inline Date firstLogDay() { return Date::fromYmd(1978, 1, 1); }
inline Date lastLogDay() { return Date::fromYmd(1992, 6, 30); }

// A frequency range in MHz; low == high == 0 when the band has no such segment.
struct Segment {
  double low = 0, high = 0;
  bool exists() const { return high > 0; }
};

struct DemoBand {
  const char* meters;
  int firstYear;  // the first year with contacts on the band
  Segment cw, rtty, phone;
  bool contest;   // a band of the big contests
  int weight;     // share of everyday contacts
};

inline const std::vector<DemoBand>& demoBands() {
  static const std::vector<DemoBand> bands = {
      {"160", 0, {1.800, 1.845}, {}, {1.900, 1.990}, true, 3},
      {"80", 0, {3.500, 3.570}, {3.580, 3.598}, {3.750, 3.800}, true, 8},
      {"40", 0, {7.000, 7.040}, {7.080, 7.098}, {7.150, 7.290}, true, 12},
      {"30", 1983, {10.100, 10.140}, {10.141, 10.149}, {}, false, 4},
      {"20", 0, {14.000, 14.070}, {14.080, 14.098}, {14.150, 14.340}, true, 30},
      {"17", 1990, {18.068, 18.100}, {}, {18.110, 18.165}, false, 4},
      {"15", 0, {21.000, 21.070}, {21.080, 21.098}, {21.200, 21.440}, true, 18},
      {"12", 1986, {24.890, 24.925}, {}, {24.930, 24.985}, false, 3},
      {"10", 0, {28.000, 28.070}, {28.080, 28.098}, {28.300, 28.690}, true, 15},
      {"6", 0, {50.050, 50.075}, {}, {50.110, 50.200}, false, 2},
  };
  return bands;
}

// 6 m carried DX only around the sunspot maxima.
inline bool sixMetreYear(int year) { return (year >= 1979 && year <= 1982) || (year >= 1988 && year <= 1992); }

struct Contest {
  const char* name;
  int month;
  int weekend;  // 1..3 the n-th full weekend of the month, -1 the last full one
  const char* mode;
  std::vector<const char*> bands;
};

inline const std::vector<Contest>& contests() {
  static const std::vector<Contest> list = {
      {"CQ WW DX SSB", 10, -1, "SSB ", {"160", "80", "40", "20", "15", "10"}},
      {"CQ WW DX CW", 11, -1, "CW  ", {"160", "80", "40", "20", "15", "10"}},
      {"ARRL DX CW", 2, 3, "CW  ", {"160", "80", "40", "20", "15", "10"}},
      {"ARRL DX SSB", 3, 1, "SSB ", {"160", "80", "40", "20", "15", "10"}},
      {"CQ WPX SSB", 3, -1, "SSB ", {"80", "40", "20", "15", "10"}},
      {"CQ WPX CW", 5, -1, "CW  ", {"80", "40", "20", "15", "10"}},
      {"CQ 160 m CW", 1, -1, "CW  ", {"160"}},
      {"ARRL 10 m", 12, 2, "SSB ", {"10"}},
  };
  return list;
}

// The Saturday of a contest weekend: both days inside the month.
inline Date contestSaturday(int year, int month, int weekend) {
  Date first = Date::fromYmd(year, month, 1);
  Date saturday = first.plusDays((6 - first.dayOfWeek() + 7) % 7);
  if (weekend > 0) return saturday.plusDays(7L * (weekend - 1));
  const Date nextMonth = month == 12 ? Date::fromYmd(year + 1, 1, 1) : Date::fromYmd(year, month + 1, 1);
  while (saturday.plusDays(8) < nextMonth) saturday = saturday.plusDays(7);
  return saturday;
}

// The usual callsign prefixes of the big countries in these years, with their area digits.
struct CallForm {
  const char* country;
  std::vector<const char*> prefixes;
  const char* digits;
  int minLetters, maxLetters;
};

inline const std::vector<CallForm>& callForms() {
  static const std::vector<CallForm> forms = {
      {"K", {"W", "K", "N", "WA", "WB", "KA", "KB", "KC", "AA", "AB"}, "0123456789", 2, 3},
      {"VE", {"VE"}, "1234567", 2, 3},
      {"JA", {"JA", "JH", "JR", "JE", "JF", "JG"}, "1234567890", 3, 3},
      {"UA1", {"UA", "UW", "UV", "UZ"}, "1346", 3, 3},
      {"UA9", {"UA", "UW", "UV", "UZ"}, "90", 3, 3},
      {"UB5", {"UB", "UT", "UY"}, "5", 3, 3},
      {"DL", {"DL", "DK", "DJ", "DF", "DB"}, "123456789", 2, 3},
      {"G", {"G"}, "34", 3, 3},
      {"I", {"I"}, "012345678", 3, 3},
      {"F", {"F"}, "2356", 3, 3},
      {"EA", {"EA"}, "1234567", 2, 3},
  };
  return forms;
}

// Single-letter ITU prefixes: after these a digit is already the call area.
inline bool singleLetterPrefix(char c) { return std::string_view("BFGIKMNRW").find(c) != std::string_view::npos; }

// A callsign built on one element of a country's prefix list: the area digit added where the
// element has none, and one to three suffix letters in all (none after a complete call).
template <class Rng>
std::string callFromElement(const std::string& element, Rng&& pick) {
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  std::size_t itu = element.size() < 2                     ? element.size()
                    : digit(element[0])                    ? 2
                    : digit(element[1]) && singleLetterPrefix(element[0]) ? 1
                                                                           : 2;
  std::size_t area = itu;
  while (area < element.size() && !digit(element[area])) ++area;
  std::string call = element;
  int letters = 0;
  if (area >= element.size()) {
    call += static_cast<char>('0' + pick(10));
  } else {
    for (std::size_t i = area + 1; i < element.size() && !digit(element[i]); ++i) ++letters;
  }
  const int wanted = letters >= 3 ? letters : std::max(letters + 1, 1 + pick(3));
  for (int i = letters; i < wanted && i < 3; ++i) call += static_cast<char>('A' + pick(26));
  return call;
}

struct Country {
  std::string prefix;
  std::vector<std::string> elements;  // plain elements of its prefix list
  Date from, until;                   // the days it counts, inside the log's years
  bool americas;                      // CQ zones 1 to 13
};

struct Contact {
  std::string call;
  Date date;
  std::string time;  // HHMM
  double frequency;
  std::string mode;  // four characters
  std::string report;
  bool confirmed, sent;
};

// Plans the contacts; `countryOf` answers the prefix the program resolves a callsign to, so
// every call is made for the country it will be logged in.
class Planner {
 public:
  Planner(unsigned seed, std::vector<Country> countries, std::function<std::string(const std::string&)> countryOf)
      : rng_(seed), countries_(std::move(countries)), countryOf_(std::move(countryOf)) {
    planExpeditions();
  }

  Contact next() {
    const int kind = pick(100);
    if (kind < 40) return contestContact();
    if (kind < 55 && !expeditions_.empty()) return expeditionContact();
    return everydayContact();
  }

 private:
  struct Expedition {
    const Country* country;
    std::string call;
    Date start;
    int days;
  };

  static constexpr std::array<const char*, 24> kBusy = {"K",  "K",  "K",  "VE", "JA", "JA", "UA1", "UA9",
                                                        "DL", "G",  "I",  "F",  "EA", "UB5", "PY", "LU",
                                                        "VK", "ZL", "OK", "SP", "HA", "YU",  "OH", "SM"};

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  const Country* find(const std::string& prefix) const {
    for (const Country& c : countries_)
      if (c.prefix == prefix) return &c;
    return nullptr;
  }

  bool counts(const Country& c, const Date& d) const { return !(d < c.from) && !(c.until < d); }

  // Most contacts go to a few busy countries, as in any real log.
  const Country& anyCountry() {
    if (pick(100) < 55)
      if (const Country* c = find(kBusy[pick(static_cast<int>(kBusy.size()))])) return *c;
    return countries_[pick(static_cast<int>(countries_.size()))];
  }

  Date anyDay(const Country& c) {
    return Date::fromJulian(c.from.julian() + pick(static_cast<int>(c.until.julian() - c.from.julian() + 1)));
  }

  // A call of the country that the program resolves back to it; empty when none came out.
  std::string callOf(const Country& c) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      std::string call;
      const CallForm* form = nullptr;
      for (const CallForm& f : callForms())
        if (c.prefix == f.country) form = &f;
      if (form) {
        call = form->prefixes[pick(static_cast<int>(form->prefixes.size()))];
        const std::string digits = form->digits;
        call += digits[pick(static_cast<int>(digits.size()))];
        const int letters = form->minLetters + pick(form->maxLetters - form->minLetters + 1);
        for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + pick(26));
      } else {
        call = callFromElement(c.elements[pick(static_cast<int>(c.elements.size()))], [this](int n) { return pick(n); });
      }
      if (call.size() <= 12 && countryOf_(call) == c.prefix) return call;
    }
    return "";
  }

  std::string time() {
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d", pick(24), pick(60));
    return text;
  }

  // Everything but the country and the date decided for a band and mode.
  Contact finish(std::string call, const Date& date, const DemoBand& band, std::string mode) {
    const Segment& s = mode == "CW  " ? band.cw : mode == "RTTY" ? band.rtty : band.phone;
    Contact c;
    c.call = std::move(call);
    c.date = date;
    c.time = time();
    c.frequency = s.low + pick(static_cast<int>((s.high - s.low) * 1000 + 0.5) + 1) / 1000.0;
    if (mode == "AM  ") c.frequency = band.meters == std::string("10") ? 29.000 + pick(150) / 1000.0 : 3.885;
    if (mode == "FM  ") c.frequency = band.meters == std::string("10") ? 29.600 : 52.525;
    c.mode = std::move(mode);
    const bool tones = c.mode == "CW  " || c.mode == "RTTY";
    c.report = tones ? std::string("5") + static_cast<char>('5' + pick(5)) + "9" : std::string("5") + static_cast<char>('5' + pick(5)) + " ";
    c.confirmed = pick(100) < 55;
    c.sent = c.confirmed || pick(100) < 50;
    return c;
  }

  const DemoBand& band(const char* meters) const {
    for (const DemoBand& b : demoBands())
      if (std::string(b.meters) == meters) return b;
    return demoBands()[4];
  }

  bool open(const DemoBand& b, const Date& date, const Country& c) const {
    if (date.year() < b.firstYear) return false;
    if (std::string(b.meters) == "6") return sixMetreYear(date.year()) && c.americas;
    return true;
  }

  Contact contestContact() {
    for (;;) {
      const Contest& contest = contests()[pick(static_cast<int>(contests().size()))];
      const int year = firstLogDay().year() + pick(lastLogDay().year() - firstLogDay().year() + 1);
      const Date day = contestSaturday(year, contest.month, contest.weekend).plusDays(pick(2));
      if (lastLogDay() < day) continue;
      const Country& country = anyCountry();
      if (!counts(country, day)) continue;
      std::string call = callOf(country);
      if (call.empty()) continue;
      return finish(call, day, band(contest.bands[pick(static_cast<int>(contest.bands.size()))]), contest.mode);
    }
  }

  Contact expeditionContact() {
    for (;;) {
      const Expedition& e = expeditions_[pick(static_cast<int>(expeditions_.size()))];
      const Date day = e.start.plusDays(pick(e.days));
      const DemoBand& b = demoBands()[pick(static_cast<int>(demoBands().size()))];
      if (!open(b, day, *e.country)) continue;
      const int m = pick(100);
      const std::string mode = !b.phone.exists() || m < 45 ? "CW  " : m < 92 || !b.rtty.exists() ? "SSB " : "RTTY";
      return finish(e.call, day, b, mode);
    }
  }

  Contact everydayContact() {
    for (;;) {
      const Country& country = anyCountry();
      const Date day = anyDay(country);
      int total = 0;
      for (const DemoBand& b : demoBands()) total += b.weight;
      int roll = pick(total);
      std::size_t i = 0;
      while (roll >= demoBands()[i].weight) roll -= demoBands()[i++].weight;
      const DemoBand& b = demoBands()[i];
      if (!open(b, day, country)) continue;
      const int m = pick(100);
      std::string mode = m < 50 ? "SSB " : m < 85 ? "CW  " : m < 95 ? "RTTY" : m < 98 ? "AM  " : "FM  ";
      const std::string meters = b.meters;
      if (mode == "AM  " && meters != "10" && meters != "80") mode = "SSB ";
      if (mode == "FM  " && meters != "10" && meters != "6") mode = "SSB ";
      if (mode == "RTTY" && !b.rtty.exists()) mode = "CW  ";
      if (!b.phone.exists() && (mode == "SSB " || mode == "AM  " || mode == "FM  ")) mode = "CW  ";
      std::string call = callOf(country);
      if (call.empty()) continue;
      return finish(call, day, b, mode);
    }
  }

  // Two dozen DXpeditions to countries that are not everyday contacts, each under a short
  // call.
  void planExpeditions() {
    for (int tries = 0; expeditions_.size() < 24 && tries < 500; ++tries) {
      const Country& c = countries_[pick(static_cast<int>(countries_.size()))];
      bool isCommon = false;
      for (const char* p : kBusy) isCommon = isCommon || c.prefix == p;
      if (isCommon) continue;
      const int days = 5 + pick(10);
      if (c.until.julian() - c.from.julian() < days) continue;
      const Date start = Date::fromJulian(c.from.julian() + pick(static_cast<int>(c.until.julian() - c.from.julian() - days + 1)));
      std::string call;
      for (int i = 0; i < 12; ++i)
        if (std::string shorter = callOf(c); !shorter.empty() && (call.empty() || shorter.size() < call.size()))
          call = shorter;
      if (call.empty()) continue;
      expeditions_.push_back({&c, call, start, days});
    }
  }

  std::mt19937 rng_;
  std::vector<Country> countries_;
  std::function<std::string(const std::string&)> countryOf_;
  std::vector<Expedition> expeditions_;
};

// The countries of the station's COUNTRY table that count on some day of the log's years,
// each with the plain elements of its prefix list.
inline std::vector<Country> readCountries(App& app) {
  std::vector<Country> out;
  app.ws.select(kAreaCountry);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip(1)) {
    Country c;
    c.prefix = std::string(store::trimRight(app.ws.fieldText("Prefix")));
    c.from = std::max(firstLogDay(), app.ws.field("EFFDATE").date());
    c.until = lastLogDay();
    if (app.ws.field("Deleted").logical() && !app.ws.field("DELDATE").date().empty())
      c.until = std::min(c.until, app.ws.field("DELDATE").date().plusDays(-1));
    const int zone = std::atoi(app.ws.fieldText("CZONES").substr(0, 2).c_str());
    c.americas = zone >= 1 && zone <= 13;
    for (const auto& element : splitPrefixList(app.ws.fieldText("PRELIST"))) {
      if (element.oldForm || element.RANGE || element.Testpfx.empty()) continue;
      bool plain = true;
      for (char ch : element.Testpfx)
        plain = plain && (std::isupper(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch)));
      if (plain) c.elements.push_back(element.Testpfx);
    }
    if (!c.elements.empty() && !(c.until < c.from)) out.push_back(c);
  }
  return out;
}

inline bool hasSpecials(const std::string& precall) {
  const std::string p(store::trimRight(precall));
  return p == "BY" || p == "K" || p == "KH6" || p == "KL7" || p == "VE" || p == "VK" || p == "CE9" ||
         (!p.empty() && p[0] == 'U') || p.rfind("4K", 0) == 0;
}

// Logs one planned contact with the prefix, special identifier and zone the program derives.
inline void logContact(App& app, const Contact& c) {
  using store::Value;
  const CountryCandidates found = FINDDXPX(app, c.call);
  const std::string precall = found.found() ? found.PREFIXES[0].substr(0, 5) : "?    ";
  // Only countries with special identifiers get one; the others leave the field blank, as an
  // operator would. A US station's state is typed by the operator: the demo picks one.
  std::string special = hasSpecials(precall) ? FINDSPCL(app, precall, c.call) : std::string(5, ' ');
  if (store::trimRight(precall) == "K") {
    // A state of the call area (W1 New England ... W0 the central states).
    static const char* const kStateOfArea[] = {"CO", "MA", "NY", "PA", "FL", "TX", "CA", "WA", "OH", "IL"};
    for (char ch : c.call)
      if (std::isdigit(static_cast<unsigned char>(ch))) {
        special = std::string(kStateOfArea[ch - '0']) + "   ";
        break;
      }
  }
  std::string zone = FINDSPZONE(app, special, precall);
  if (zone.empty() || zone == "? ") {
    app.ws.select(kAreaCountry);
    zone = found.found() ? app.ws.fieldText("CZONES").substr(0, 2) : "? ";
  }
  app.ws.select(kAreaQso);
  app.ws.appendBlank();
  app.ws.replace({{"Call", Value(c.call)},
                  {"Precall", Value(precall)},
                  {"Special", Value(special)},
                  {"Qzone", Value(zone)},
                  {"Date", Value(c.date)},
                  {"Time", Value(c.time)},
                  {"Band", Value(c.frequency)},
                  {"Mode", Value(c.mode)},
                  {"RST", Value(c.report)},
                  {"RSTRX", Value(c.report)},
                  {"Confirm", Value(c.confirmed)},
                  {"Printqsl", Value(false)},
                  {"Sentqsl", Value(c.sent)},
                  {"Tagflag", Value(false)},
                  {"Tagmode", Value(false)},
                  {"Tagband", Value(false)}});
}

// Installs station `call` in `folder` from the shipped tables and logs the demo contacts.
// 0 on success; otherwise 1 with the reason in *error.
inline int makeDemoStation(const std::filesystem::path& folder, const std::string& call, const std::filesystem::path& shipped,
                           const std::filesystem::path& program, int contacts, unsigned seed, std::string* error) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  platform::HeadlessOptions options;
  options.clockStart = kInstallClock;
  options.keys = "{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}";
  platform::Drives::Config drives;
  drives.directories['C'] = folder;
  drives.directories['A'] = shipped.lexically_normal();
  auto host = platform::makeHeadlessPlatform(options, drives);
  App app(*host);
  registerRuleFunctions(app);
  app.USERCALL = call;
  for (char& ch : app.USERCALL) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  app.USERSUFFIX = SUFFIX(app.USERCALL);
  app.files = FileNames::derive("", app.USERSUFFIX);
  if (app.ws.fileExists(app.files.MEMFILE)) {
    *error = "A station " + app.USERSUFFIX + " is already installed in " + folder.string() + ".";
    return 1;
  }
  // The program's own installation, answered as an operator keeping every default would;
  // the clock offset is the one the installation takes from this machine.
  app.INSTALL = true;
  app.DRIVE = "C:";
  if (INSTALLDX(app, program) != 0) {
    *error = "the installation failed:\n" + platform::screenDump(host->screen);
    return 1;
  }
  openStationFiles(app);
  Planner planner(seed, readCountries(app), [&app](const std::string& c) { return FINDDXPX(app, c).prefix; });
  for (int i = 0; i < contacts; ++i) logContact(app, planner.next());
  app.ws.flush();
  // A demo machine has no printer: its reports go to disk (the port "None"), where they can
  // be read, rather than to a first parallel port that is never ready.
  app.settings.set("ZPRINT_IO", store::Value(kPrintToDisk));
  saveSettings(app);
  app.ws.closeAll();
  return 0;
}

}  // namespace talvo::demo
