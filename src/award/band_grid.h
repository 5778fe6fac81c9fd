// The reference grids of the DXCC and oblast awards: a 42-column description of each country
// or oblast, then a cell for each band from 160 to 10 m, the rows ruled apart; and the page
// loop CHKCTY and CHKOBLAST print them with while they go over their countries or oblasts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace talvo {

class App;
class ReportPage;

class BandGrid {
 public:
  explicit BandGrid(ReportPage& page);
  // The column titles: `lead` over the descriptions, then the bands; and the first rule.
  void header(std::string_view lead);
  // One row: the description, then the nine band marks (160 ... 10 m); and a rule under it.
  void row(std::string_view description, std::string_view marks);

 private:
  std::string rule() const;
  ReportPage& page_;
  App& app_;
};

// Goes over the selected area's records from where it stands to its end, each(headingDue)
// handling one record and skipping past it. With a report a page at a time: headingDue is
// true until the page's first row is printed, and each page ends with an empty line and an
// eject. Without one, headingDue stays false.
void forEachOnPages(App& app, ReportPage* report, const std::function<void(bool& headingDue)>& each);

}  // namespace talvo
