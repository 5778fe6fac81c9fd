// talvo-exchange chart: one of the hunt's charts as an SVG picture.
//
//   talvo-exchange chart [--force] STATION-FOLDER KIND FILE.svg|-
//
// KIND names the chart (chartKinds(): progress, progress-phone ... missing). The picture
// goes where an export may go (exchange/export_target.h): never over a file of the station,
// a device, a FIFO or a folder; over an existing file only with --force; "-" is standard
// output.
#pragma once

#include <string>
#include <vector>

namespace talvo {

// Runs the command on its arguments (those after "chart"); the exit status: 0 written,
// 1 the picture could not be written, 2 wrong arguments, no station, the station in use, or
// a target that must not be written over.
int chartCommand(const std::vector<std::string>& args);

}  // namespace talvo
