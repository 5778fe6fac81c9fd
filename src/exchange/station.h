// A station's folder opened for the log exchange, as the program opens it at start-up: the
// station found by its settings file in the folder, the station lock taken (an exchange
// never runs beside the program, or beside another exchange, on one station), the settings
// restored and the four tables opened with their indexes. No screen and no keyboard: the
// App runs over the headless platform with the folder as drive C:.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "data/app.h"
#include "platform/platform.h"

namespace talvo::exchange {

struct StationChoice {
  std::string suffix;  // of the settings file <suffix>.MEM
  std::string call;    // the station callsign when the folder tells it ("" otherwise)
};

// The station of a folder: the one settings file in it; with several, the one TALVO_CALL
// (envCall) names. False with the reason in *error.
bool chooseStation(const std::filesystem::path& folder, const std::string& envCall, StationChoice* out,
                   std::string* error);

class OpenStation {
 public:
  enum class Status { Opened, NotFound, InUse };

  // Opens the station of `folder`; nullptr with the reason in *error and *status otherwise.
  // The store's faults (a damaged table) pass through.
  static std::unique_ptr<OpenStation> open(const std::filesystem::path& folder, const std::string& envCall,
                                           Status* status, std::string* error);
  ~OpenStation();

  App& app() { return *app_; }
  const StationChoice& choice() const { return choice_; }

 private:
  OpenStation() = default;
  StationChoice choice_;
  std::unique_ptr<platform::Platform> host_;
  std::unique_ptr<App> app_;
};

// Shown when the program holds the station, or another talvo-exchange does.
inline constexpr const char* kStationInUse = "TALVO is already running for this station!";
inline constexpr const char* kStationInUseByExchange =
    "Another talvo-exchange is already working on this station!";

}  // namespace talvo::exchange
