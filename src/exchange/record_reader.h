// An ADIF record made our contact's fields: the standard fields read as the QSO form would
// keep them typed, then our own APP_TALVO_ fields over them. What it had to cut or replace is
// counted for the summary.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "exchange/adif.h"
#include "exchange/log_record.h"

namespace talvo::exchange {

// What reading records counted (cuts, replaced letters, frequencies not kept).
struct Tally {
  std::map<std::string, long> cut;
  long replaced = 0;
  long frequencyNotKept = 0;
  long bandEdgeForFrequency = 0;
};

struct Converted {
  Raw raw;
  std::string failure;  // why the record cannot become a contact
};

class Reader {
 public:
  // `tally` may be nullptr when nobody asks what was counted.
  Reader(const Layout& layout, Tally* tally) : L_(layout), tally_(tally) {}

  // Our fields from the standard ADIF fields, then APP_TALVO_* over them. Precall, Special
  // and Qzone are left to the caller (resolution or our own fields).
  Converted convert(const AdifRecord& r) const;

  // One of our own fields exactly as the export wrote it.
  std::string ownValue(int f, std::string_view value) const;

 private:
  std::string text(std::string_view bytes, bool keepControls) const;
  // Cut to the field's width, counted.
  std::string fit(int f, std::string_view value) const;
  std::string modeOf(const AdifRecord& r, double mhz) const;

  const Layout& L_;
  Tally* tally_;
};

}  // namespace talvo::exchange
