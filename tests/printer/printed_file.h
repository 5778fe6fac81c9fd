// Printed output seen from tests: a report file rendered so it can be compared whole (line
// ends CR LF become new lines, a form feed shows as "<FF>", other control bytes as "<27>"
// and so on, trailing blanks of each line dropped), and a stand-in printer for the ports.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "data/app.h"

namespace talvo::testing {

std::string readBytes(const std::filesystem::path& file);
std::string renderPrinted(const std::string& bytes);

// A printer on the ports that refuses a number of writes, then takes everything.
struct FlakyPrinter {
  std::string printed;
  int refusals = 0;
  int connections = 0;

  struct Sink : platform::PrinterSink {
    explicit Sink(FlakyPrinter& p) : p(p) {}
    bool write(std::string_view bytes) override {
      if (p.refusals > 0) {
        --p.refusals;
        return false;
      }
      p.printed += bytes;
      return true;
    }
    bool close() override { return true; }
    FlakyPrinter& p;
  };

  void attach(App& app) {
    app.printer.standIn = [this](std::string_view) {
      ++connections;
      return std::make_unique<Sink>(*this);
    };
  }
};

}  // namespace talvo::testing
