// The recovery guard of the award procedures (status screens, reference and needed lists,
// submissions of countries, zones and oblasts). However the procedure is left -- its end,
// Esc during a long pass, the printer-error Abort, a refused OKAWARD, a fatal fault on the
// way out -- the named work areas get back the filter and controlling order they had, a
// relation the procedure set is removed (one that stood before it is left standing), the
// selected area comes back, a print run still directed to the printer ends (output back on
// the screen, normal print, port or report file closed) and the screen colour is put back. So a later statistics screen never counts through a filter an abandoned report
// left behind.
//
//   AwardRecovery keep(app, {kAreaQso, kAreaCountry});
//   ... set filters, orders, relations, print ...
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace talvo {

class App;

class AwardRecovery {
 public:
  AwardRecovery(App& app, std::initializer_list<int> areas);
  // Faults while putting things back reach the caller, unless another exception is already
  // on its way out (that one wins).
  ~AwardRecovery() noexcept(false);
  AwardRecovery(const AwardRecovery&) = delete;
  AwardRecovery& operator=(const AwardRecovery&) = delete;

 private:
  struct Kept {
    int area;
    std::string filter;
    int order;
    bool hadRelation;
  };
  void restore();

  App& app_;
  int selected_;
  bool wasPrinting_;
  std::string colour_;
  int uncaught_;
  std::vector<Kept> kept_;
};

}  // namespace talvo
