// Installs the demo station of README's "make run" into a folder through the program's own
// installation (every default kept), then logs synthetic contacts spread over the years,
// bands, modes and many countries, zones and oblasts, part of them confirmed, resolved by the
// program's own rules.
//
//   talvo_make_demo <folder> <callsign> [contacts]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/app.h"
#include "data/layouts.h"
#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "platform/platform.h"
#include "install/install.h"
#include "platform/headless.h"
#include "rules/callsign.h"
#include "rules/prefix_lookup.h"
#include "rules/rule_functions.h"
#include "rules/special_rules.h"

namespace {

namespace fs = std::filesystem;
using talvo::App;
using talvo::store::Date;
using talvo::store::Value;

struct Country {
  std::string prefix;
  std::vector<std::string> callPrefixes;  // list elements a call can be made from
  bool deleted;
  Date deletedOn;
};

std::vector<Country> readCountries(App& app) {
  std::vector<Country> out;
  app.ws.select(talvo::kAreaCountry);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip(1)) {
    Country c;
    c.prefix = std::string(talvo::store::trimRight(app.ws.fieldText("Prefix")));
    c.deleted = app.ws.field("Deleted").logical();
    c.deletedOn = app.ws.field("DELDATE").date();
    for (const auto& element : talvo::splitPrefixList(app.ws.fieldText("PRELIST"))) {
      if (element.oldForm || element.RANGE || element.Testpfx.empty()) continue;
      bool plain = true;
      for (char ch : element.Testpfx) plain = plain && (std::isupper(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch)));
      if (plain) c.callPrefixes.push_back(element.Testpfx);
    }
    if (!c.callPrefixes.empty()) out.push_back(c);
  }
  return out;
}

struct Band {
  double low, high;
};

bool hasSpecials(const std::string& precall) {
  const std::string p(talvo::store::trimRight(precall));
  return p == "BY" || p == "K" || p == "KH6" || p == "KL7" || p == "VE" || p == "VK" || p == "CE9" ||
         (!p.empty() && p[0] == 'U') || p.rfind("4K", 0) == 0;
}

class DemoLog {
 public:
  explicit DemoLog(App& app) : app_(app), rng_(19920615) {}

  void add(int contacts) {
    std::vector<Country> countries = readCountries(app_);
    // Most contacts go to a few busy countries, as in any real log.
    const std::vector<std::string> busy = {"K", "VE", "JA", "UA", "UA9", "DL", "G", "I", "F", "EA", "UB5", "UA2"};
    for (int i = 0; i < contacts; ++i) {
      const Country* country = nullptr;
      if (pick(100) < 45) country = find(countries, busy[pick(static_cast<int>(busy.size()))]);
      if (!country) country = &countries[pick(static_cast<int>(countries.size()))];
      Date date = randomDate(*country);
      std::string call = makeCall(*country);
      append(call, date);
    }
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  static const Country* find(const std::vector<Country>& countries, const std::string& prefix) {
    for (const Country& c : countries)
      if (c.prefix == prefix) return &c;
    return nullptr;
  }

  Date randomDate(const Country& country) {
    Date first = Date::fromYmd(1978, 1, 1);
    Date last = country.deleted && !country.deletedOn.empty() ? country.deletedOn.plusDays(-1) : Date::fromYmd(1992, 6, 30);
    if (last < first) first = last.plusDays(-3650);
    return Date::fromJulian(first.julian() + pick(static_cast<int>(last.julian() - first.julian() + 1)));
  }

  std::string makeCall(const Country& country) {
    std::string call = country.callPrefixes[pick(static_cast<int>(country.callPrefixes.size()))];
    if (!std::isdigit(static_cast<unsigned char>(call.back()))) call += static_cast<char>('0' + pick(10));
    int letters = 1 + pick(3);
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + pick(26));
    return call.substr(0, 12);
  }

  void append(const std::string& call, const Date& date) {
    static const Band kBands[] = {{1.800, 1.900}, {3.500, 3.800}, {7.000, 7.100}, {10.100, 10.150}, {14.000, 14.350},
                                  {18.068, 18.168}, {21.000, 21.450}, {24.890, 24.990}, {28.000, 28.700}, {50.100, 50.500}};
    static const int kBandWeights[] = {3, 8, 12, 4, 30, 4, 18, 3, 15, 3};
    int total = 0;
    for (int w : kBandWeights) total += w;
    int roll = pick(total), b = 0;
    while (roll >= kBandWeights[b]) roll -= kBandWeights[b++];
    const Band& band = kBands[b];
    double freq = band.low + pick(static_cast<int>((band.high - band.low) * 1000)) / 1000.0;
    int m = pick(100);
    std::string mode = m < 50 ? "SSB " : m < 85 ? "CW  " : m < 95 ? "RTTY" : m < 98 ? "AM  " : "FM  ";
    std::string report = mode == "CW  " || mode == "RTTY" ? "599" : "59 ";

    talvo::CountryCandidates found = talvo::FINDDXPX(app_, call);
    std::string precall = found.found() ? found.PREFIXES[0].substr(0, 5) : "?    ";
    // Only countries with special identifiers get one; the others leave the field blank, as
    // an operator would.
    std::string special = hasSpecials(precall) ? talvo::FINDSPCL(app_, precall, call) : std::string(5, ' ');
    // The operator types a US station's state; the demo picks one.
    if (talvo::store::trimRight(precall) == "K") special = std::string("NY PA CA TX OH FL WA CO").substr(3 * pick(8), 2) + "   ";
    std::string zone = talvo::FINDSPZONE(app_, special, precall);
    if (zone.empty() || zone == "? ") {
      app_.ws.select(talvo::kAreaCountry);
      zone = found.found() ? app_.ws.fieldText("CZONES").substr(0, 2) : "? ";
    }
    char time[8];
    std::snprintf(time, sizeof time, "%02d%02d", pick(24), pick(60));
    bool confirmed = pick(100) < 55;

    app_.ws.select(talvo::kAreaQso);
    app_.ws.appendBlank();
    app_.ws.replace({{"Call", Value(call)},
                     {"Precall", Value(precall)},
                     {"Special", Value(special)},
                     {"Qzone", Value(zone)},
                     {"Date", Value(date)},
                     {"Time", Value(std::string(time))},
                     {"Band", Value(freq)},
                     {"Mode", Value(mode)},
                     {"RST", Value(report)},
                     {"RSTRX", Value(report)},
                     {"Confirm", Value(confirmed)},
                     {"Printqsl", Value(false)},
                     {"Sentqsl", Value(confirmed || pick(100) < 50)},
                     {"Tagflag", Value(false)},
                     {"Tagmode", Value(false)},
                     {"Tagband", Value(false)}});
  }

  App& app_;
  std::mt19937 rng_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <folder> <callsign> [contacts]\n", argv[0]);
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  const int contacts = argc > 3 ? std::atoi(argv[3]) : 2000;
  fs::path shipped = fs::read_symlink("/proc/self/exe").parent_path() / ".." / "share" / "talvo";
  if (const char* dir = std::getenv("TALVO_SHIPPED"); dir && *dir) shipped = dir;
  try {
    fs::create_directories(folder);
    talvo::platform::HeadlessOptions options;
    options.clockStart = "1992-07-01 12:00:00";
    options.keys = "{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}";
    talvo::platform::Drives::Config drives;
    drives.directories['C'] = folder;
    drives.directories['A'] = shipped.lexically_normal();
    auto host = talvo::platform::makeHeadlessPlatform(options, drives);
    App app(*host);
    talvo::registerRuleFunctions(app);
    app.USERCALL = argv[2];
    for (char& c : app.USERCALL) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    app.USERSUFFIX = talvo::SUFFIX(app.USERCALL);
    app.files = talvo::FileNames::derive("", app.USERSUFFIX);
    if (app.ws.fileExists(app.files.MEMFILE)) {
      std::fprintf(stderr, "A station %s is already installed in %s.\n", app.USERSUFFIX.c_str(), folder.c_str());
      return 1;
    }
    // The program's own installation, answered as an operator keeping every default would.
    app.INSTALL = true;
    app.DRIVE = "C:";
    const fs::path program = (fs::read_symlink("/proc/self/exe").parent_path() / ".." / "bin" / "talvo").lexically_normal();
    if (talvo::INSTALLDX(app, program) != 0) {
      std::fprintf(stderr, "talvo_make_demo: the installation failed:\n%s", talvo::platform::screenDump(host->screen).c_str());
      return 1;
    }
    // The demo machine's clock runs on UTC already.
    app.settings.set("ZSET_GMT", Value(0.0));
    talvo::saveSettings(app);
    talvo::openStationFiles(app);
    DemoLog(app).add(contacts);
    app.ws.flush();
    talvo::saveSettings(app);
    app.ws.closeAll();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talvo_make_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
