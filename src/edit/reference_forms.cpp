/*
 * Lays out the country and oblast forms on the record buffer: each sayGet or get binds a field of
 * app.buffer to a screen place, a picture and a check run when the field is left. The checks are
 * lambdas that capture app and read the field back from app.buffer, so they see the value as
 * edited rather than a copy taken at layout time. The Y/N award flags are laid out from a table by
 * flagFields, so a flag needs only a row, a column, a label, a member and a name.
 */
#include "edit/reference_forms.h"

#include <initializer_list>
#include <string>

#include "data/app.h"
#include "edit/position_checks.h"
#include "edit/qso_checks.h"
#include "edit/reference_checks.h"
#include "shell/helpers.h"

namespace talvo {
namespace {

using store::Value;

// The award flags of a record: "label ? " and its Y/N field one column after it.
struct FlagField {
  int row;
  int col;
  const char* label;
  // A member pointer into RecordBuffer, resolved against app.buffer in flagFields, so one table
  // can name any flag of the buffer.
  Value RecordBuffer::*variable;
  const char* name;
};

// Every flag gets the same picture and no check; the list order is the layout order.
void flagFields(App& app, std::initializer_list<FlagField> flags) {
  for (const FlagField& flag : flags)
    app.forms.sayGet(flag.row, flag.col, flag.label, app.buffer.*(flag.variable), "@! Y", {}, flag.name);
}

}  // namespace

void COUNTRY(App& app) {
  forms::Forms& f = app.forms;
  RecordBuffer& m = app.buffer;
  // The prefix keeps small letters: they tell apart countries that share a call prefix.
  f.sayGet(4, 15, "TALVO prefix ", m.PREFIX, "XXXXX", [&app] { return VALIDFILL(app, app.buffer.PREFIX); }, "PREFIX");
  f.sayGet(6, 15, "Country      ", m.NAME, {}, [&app] { return VALIDFILL(app, app.buffer.NAME); }, "NAME");
  // The list is shown in a 40-column window over 60 places, each turned to a capital by '!'.
  f.sayGet(7, 15, "Prefix list  ", m.PRELIST, "@S40 " + std::string(60, '!'),
           [&app] { return VALIDLST(app, app.buffer.PRELIST); }, "PRELIST");
  // The label names the order the date field is actually read in.
  const char* starts = f.dateFormat().dayFirst ? "Starts D/M/Y " : "Starts M/D/Y ";
  // VALIDEFD may write app.buffer.EFFDATE itself before typing the date in.
  f.sayGet(9, 15, starts, m.EFFDATE, {}, [&app] { return VALIDEFD(app, app.buffer.EFFDATE); }, "EFFDATE");
  f.sayGet(9, 45, "Deleted ?", m.DELETED, "@! Y", {}, "DELETED");
  // The deletion date has no label of its own and sits after "Deleted ?"; VALIDDLD reads DELETED
  // to decide whether an empty date is refused.
  f.get(9, 57, m.DELDATE, {}, [&app] { return VALIDDLD(app, app.buffer.DELDATE); }, "DELDATE");

  f.say(11, 15, "Latitude      Longitude       CQ Zones");
  f.get(12, 15, m.LATITUDE, "###", [&app] { return VALIDLAT(app, app.buffer.LATITUDE.number()); }, "LATITUDE");
  f.get(12, 19, m.NORTHSOUTH, "!", [&app] { return VALIDNS(app, app.buffer.NORTHSOUTH.text()); }, "NORTHSOUTH");
  f.get(12, 29, m.LONGITUDE, "###", [&app] { return VALIDLONG(app, app.buffer.LONGITUDE.number()); }, "LONGITUDE");
  f.get(12, 33, m.EASTWEST, "!", [&app] { return VALIDEW(app, app.buffer.EASTWEST.text()); }, "EASTWEST");
  // The first zone needs two digits; later places hold separators and further zones.
  f.get(12, 45, m.CZONES, "99X##X##X##X##X##X##", [&app] { return VALIDCZN(app, app.buffer.CZONES); }, "CZONES");

  f.say(14, 15, "Comments");
  f.get(15, 15, m.OTHER, {}, {}, "OTHER");

  f.say(17, 0, CENTER("ARRL Submission List"));
  flagFields(app, {
                      {19, 19, "DXCC Mixed ? ", &RecordBuffer::MIXED, "MIXED"},
                      {20, 19, "DXCC Phone ? ", &RecordBuffer::PHONE, "PHONE"},
                      {21, 19, "DXCC CW    ? ", &RecordBuffer::CW, "CW"},
                      {22, 19, "DXCC RTTY  ? ", &RecordBuffer::RTTY, "RTTY"},
                      {23, 19, "DXCC 160m  ? ", &RecordBuffer::MTRS160, "MTRS160"},
                      {19, 46, "DXCC 80m   ? ", &RecordBuffer::MTRS80, "MTRS80"},
                      {20, 46, "DXCC 40m   ? ", &RecordBuffer::MTRS40, "MTRS40"},
                      {21, 46, "DXCC 10m   ? ", &RecordBuffer::MTRS10, "MTRS10"},
                      {22, 46, "DXCC 6m    ? ", &RecordBuffer::MTRS6, "MTRS6"},
                  });
}

void OBLAST(App& app) {
  forms::Forms& f = app.forms;
  RecordBuffer& m = app.buffer;
  f.sayGet(5, 17, "Prefix   ", m.OPREFIX, "!!#!X", [&app] { return VALIDFILL(app, app.buffer.OPREFIX); }, "OPREFIX");
  // VALIDONUM moves a number left in the field to the right of its three places.
  f.sayGet(6, 17, "Oblast # ", m.ONUMBER, "##9", [&app] { return VALIDONUM(app, app.buffer.ONUMBER); }, "ONUMBER");
  f.sayGet(8, 17, "Name     ", m.ONAME, "!" + std::string(24, 'X'), [&app] { return VALIDFILL(app, app.buffer.ONAME); },
           "ONAME");
  f.sayGet(10, 17, "CQ zone  ", m.OZONE, "X#", [&app] { return VALIDZONE(app, app.buffer.OZONE); }, "OZONE");
  f.sayGet(12, 17, "Deleted? ", m.ODELETED, "@! Y", {}, "ODELETED");
  f.sayGet(14, 17, "Comments ", m.OCOMMENTS, {}, {}, "OCOMMENTS");

  f.say(17, 0, CENTER("Oblast Submission List"));
  flagFields(app, {
                      {19, 29, "1st Grade (160/80 M) ", &RecordBuffer::OSUB80, "OSUB80"},
                      {20, 29, "2nd Grade (40 Mtrs)  ", &RecordBuffer::OSUB40, "OSUB40"},
                      {21, 29, "3rd Grade (all band) ", &RecordBuffer::OSUBALL, "OSUBALL"},
                  });
}

}  // namespace talvo
