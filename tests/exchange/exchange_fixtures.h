// What the log exchange's tests share: stations (the demo station, an open station), files
// written and read whole, the QSO table's records as bytes, and the talvo-exchange command
// run as an operator runs it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/app.h"
#include "exchange/entity_numbers.h"
#include "exchange/exchange.h"
#include "exchange/station.h"

namespace talvo::exchange::fixtures {

const EntityNumbers& entities();

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

// Every record of the QSO table as its bytes (deletion flag first); the live ones only.
std::vector<std::string> records(App& app);
std::vector<std::string> liveRecords(App& app);

// Exports the station's log (STATION_CALLSIGN W3HAM) to `file`; the file's text.
std::string exportedText(App& source, const std::filesystem::path& file);

// Imports `file` into a fresh station and expects the records of `source` there, byte for
// byte; the import's summary.
ImportSummary importedAlike(App& source, const std::filesystem::path& file);

// The demo station W3DEMO with `contacts` contacts, installed in `folder`.
std::filesystem::path makeDemo(const std::filesystem::path& folder, int contacts);

// The station of a folder opened as the exchange opens it (the lock taken).
std::unique_ptr<OpenStation> openStation(const std::filesystem::path& folder);

struct CommandRun {
  int status = -1;
  std::string output;          // standard output, then standard error
  std::string standardOutput;  // standard output alone
};

// talvo-exchange with `args` (quoted as the shell wants them), TALVO_CALL unset; `scratch`
// takes its output files.
CommandRun exchangeCommand(const std::string& args, const std::filesystem::path& scratch);

// A path quoted for the shell.
std::string quoted(const std::filesystem::path& path);

}  // namespace talvo::exchange::fixtures
