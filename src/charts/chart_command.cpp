/*
 * Runs the chart command: checks its arguments, opens the station named by the folder, checks
 * where the picture may go, builds the named chart from the log and writes its SVG there,
 * reporting refusals with status 2 and write errors with status 1.
 */
#include "charts/chart_command.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "charts/chart.h"
#include "charts/chart_svg.h"
#include "data/app.h"
#include "data/layouts.h"
#include "exchange/exchange_errors.h"
#include "exchange/export_target.h"
#include "exchange/station.h"

namespace talvo {
namespace {

int usage() {
  std::cerr << "usage: talvo-exchange chart [--force] STATION-FOLDER KIND FILE.svg|-\n"
               "KIND is one of:";
  for (const ChartKind& k : chartKinds()) std::cerr << " " << k.name;
  std::cerr << "\n";
  return 2;
}

bool knownKind(const std::string& name) {
  for (const ChartKind& k : chartKinds())
    if (name == k.name) return true;
  return false;
}

}  // namespace

int chartCommand(const std::vector<std::string>& args) {
  bool force = false;
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (a == "--force") force = true;
    else if (a.size() > 1 && a[0] == '-' && a[1] == '-') return usage();
    else names.push_back(a);
  }
  // Exactly folder, kind and file; the kind is checked here so chartNamed never meets an unknown
  // name.
  if (names.size() != 3 || !knownKind(names[1])) return usage();

  const char* envCall = std::getenv("TALVO_CALL");
  exchange::OpenStation::Status status;
  std::string error;
  // Without TALVO_CALL set, an empty call is passed.
  auto station = exchange::OpenStation::open(names[0], envCall ? envCall : "", &status, &error);
  if (!station) {
    std::cerr << "talvo-exchange: " << error << "\n";
    return 2;
  }
  App& app = station->app();
  try {
    // The target is checked before the log is read: a refusal touches nothing.
    const exchange::ExportTarget target =
        exchange::exportTarget(names[2], app.ws.hostPath(app.files.XQSO).parent_path(), app.USERSUFFIX, force);
    const Chart chart = chartNamed(app, names[1]);
    exchange::writeToTarget(target, svgOf(chart));
    // When the SVG goes to standard output, the message goes to standard error so it is not mixed
    // into the picture.
    std::ostream& out = target.standardOutput ? std::cerr : std::cout;
    out << "The chart \"" << chart.title << "\" was written to "
        << (target.standardOutput ? std::string("standard output") : target.file.string()) << ".\n";
  } catch (const exchange::ExchangeRefusal& e) {
    std::cerr << "talvo-exchange: " << e.what() << "\n";
    return 2;
  } catch (const exchange::ExchangeError& e) {
    std::cerr << "talvo-exchange: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace talvo
