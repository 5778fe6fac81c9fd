// Small oblast tables and logs for the oblast award tests.
#pragma once

#include <string>
#include <vector>

#include "data/app.h"
#include "data/layouts.h"
#include "support/station.h"

namespace talvo::testing {

struct OblastRow {
  std::string prefix;
  std::string number;  // as stored: right-aligned in three places
  std::string name;
  bool deleted = false;
  bool suball = false, sub40 = false, sub80 = false;
};

// Replaces the station's oblasts with `rows` (in this record order); OBLAST in prefix order.
inline void useOblasts(App& app, const std::vector<OblastRow>& rows) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaOblast);
  ws.zap();
  for (const OblastRow& r : rows) {
    ws.appendBlank();
    ws.replace({{"Oprefix", store::Value(r.prefix)},
                {"ONUMBER", store::Value(r.number)},
                {"ONAME", store::Value(r.name)},
                {"Odeleted", store::Value(r.deleted)},
                {"OSUBALL", store::Value(r.suball)},
                {"OSUB40", store::Value(r.sub40)},
                {"OSUB80", store::Value(r.sub80)}});
  }
  ws.setOrder(1);
  ws.goTop();
  ws.select(kAreaQso);
}

// `count` made-up oblasts "UA0A", "UA0B", ... numbered 1, 2, ...
inline std::vector<OblastRow> manyOblasts(int count) {
  std::vector<OblastRow> rows;
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i + 1);
    number.insert(0, 3 - number.size(), ' ');
    rows.push_back({std::string("UA") + static_cast<char>('0' + i / 26) + static_cast<char>('A' + i % 26), number,
                    "Oblast " + std::to_string(i + 1)});
  }
  return rows;
}

// A contact with a Soviet station of an oblast; by default SSB on 14.2 MHz, 5 March 1991.
inline LoggedContact oblastContact(const std::string& special, double band = 14.2, const std::string& mode = "SSB",
                                   bool confirm = false, const std::string& precall = "UA") {
  LoggedContact c;
  c.call = precall.substr(0, 2) + "3ABC";
  c.precall = precall;
  c.special = special;
  c.zone = "16";
  c.band = band;
  c.mode = mode;
  c.confirm = confirm;
  return c;
}

}  // namespace talvo::testing
