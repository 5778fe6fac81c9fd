#include "data/layouts.h"

namespace talvo {

using store::FieldDef;

std::vector<FieldDef> qsoLayout() {
  return {
      FieldDef::character("Call", 12),     FieldDef::character("Precall", 5), FieldDef::character("Special", 5),
      FieldDef::character("Qzone", 2),     FieldDef::date("Date"),            FieldDef::character("Time", 4),
      FieldDef::numeric("Band", 6, 3),     FieldDef::character("Mode", 4),    FieldDef::character("RST", 3),
      FieldDef::character("RSTRX", 3),     FieldDef::logical("Confirm"),      FieldDef::logical("Printqsl"),
      FieldDef::logical("Sentqsl"),        FieldDef::character("MANAGER", 10), FieldDef::character("QSLDATA", 25),
      FieldDef::character("COMMENTS", 25), FieldDef::logical("Tagflag"),      FieldDef::logical("Tagmode"),
      FieldDef::logical("Tagband"),
  };
}

std::vector<FieldDef> countryLayout() {
  return {
      FieldDef::character("Prefix", 5),     FieldDef::character("PRELIST", 60), FieldDef::character("NAME", 25),
      FieldDef::character("CZONES", 20),    FieldDef::numeric("LATITUDE", 3),   FieldDef::character("NORTHSOUTH", 1),
      FieldDef::numeric("LONGITUDE", 3),    FieldDef::character("EASTWEST", 1), FieldDef::numeric("HEADING", 3),
      FieldDef::logical("Deleted"),         FieldDef::date("EFFDATE"),          FieldDef::date("DELDATE"),
      FieldDef::logical("Mixed"),           FieldDef::logical("Cw"),            FieldDef::logical("Phone"),
      FieldDef::logical("Rtty"),            FieldDef::logical("Mtrs160"),       FieldDef::logical("Mtrs80"),
      FieldDef::logical("Mtrs40"),          FieldDef::logical("Mtrs10"),        FieldDef::logical("Mtrs6"),
      FieldDef::character("OTHER", 50),     FieldDef::character("SCRATCHPAD", 12),
  };
}

std::vector<FieldDef> oblastLayout() {
  return {
      FieldDef::character("Oprefix", 5), FieldDef::character("ONUMBER", 3),    FieldDef::character("ONAME", 25),
      FieldDef::character("OZONE", 2),   FieldDef::logical("Odeleted"),        FieldDef::character("OCOMMENTS", 40),
      FieldDef::logical("OSUBALL"),      FieldDef::logical("OSUB80"),          FieldDef::logical("OSUB40"),
  };
}

std::vector<FieldDef> dxprefixLayout() {
  return {
      FieldDef::character("Testpfx", 6), FieldDef::character("DCPFX", 5), FieldDef::logical("RANGE"),
      FieldDef::logical("Deletecall"),   FieldDef::logical("IGNORESPOT"),
  };
}

namespace {

std::vector<FieldDef> withQsoFields(std::vector<FieldDef> contest) {
  for (FieldDef& f : qsoLayout()) contest.push_back(f);
  return contest;
}

}  // namespace

std::vector<FieldDef> ct6ImportLayout() {
  return withQsoFields({FieldDef::character("CTDATE", 9), FieldDef::character("CTTIME", 4),
                        FieldDef::character("CTSERIAL", 6), FieldDef::character("CTBAND", 4),
                        FieldDef::character("CTCALL", 15), FieldDef::character("CTRST", 4),
                        FieldDef::character("CTEXCH", 5)});
}

std::vector<FieldDef> ct7ImportLayout() {
  return withQsoFields({FieldDef::character("CTDATE", 9), FieldDef::character("CTTIME", 4),
                        FieldDef::character("CTSERIAL", 6), FieldDef::character("CTBAND", 4),
                        FieldDef::character("CTMODE", 5), FieldDef::character("CTCALL", 15),
                        FieldDef::character("CTRST", 4), FieldDef::character("CTEXCH", 5)});
}

std::vector<FieldDef> naImportLayout() {
  return withQsoFields({FieldDef::character("NADATE", 14), FieldDef::character("NABAND", 5),
                        FieldDef::character("NAMODE", 4), FieldDef::character("NATIME", 8),
                        FieldDef::character("NASERIAL", 6), FieldDef::character("NACALL", 13),
                        FieldDef::character("NARST", 9), FieldDef::character("NAEXCH", 4)});
}

}  // namespace talvo
