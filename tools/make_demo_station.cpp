// Installs the demo station of README's "make run" into a folder through the program's own
// installation, then logs a plausible log of contacts (see demo_station.h). The same seed
// always gives the same log.
//
//   talvo_make_demo <folder> <callsign> [contacts [seed]]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo_station.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <folder> <callsign> [contacts [seed]]\n", argv[0]);
    return 2;
  }
  const int contacts = argc > 3 ? std::atoi(argv[3]) : talvo::demo::kDefaultContacts;
  const unsigned seed = argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : talvo::demo::kDefaultSeed;
  const fs::path here = talvo::platform::runningProgram().parent_path();
  fs::path shipped = here / ".." / "share" / "talvo";
  if (const char* dir = std::getenv("TALVO_SHIPPED"); dir && *dir) shipped = dir;
  const fs::path program = (here / ".." / "bin" / "talvo").lexically_normal();
  std::string error;
  try {
    if (talvo::demo::makeDemoStation(fs::absolute(argv[1]), argv[2], shipped, program, contacts, seed, &error) == 0)
      return 0;
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::fprintf(stderr, "talvo_make_demo: %s\n", error.c_str());
  return 1;
}
