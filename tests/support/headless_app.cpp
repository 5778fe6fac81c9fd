/*
 * Builds a headless platform for one test and runs an App on it, with drive C: in the test's
 * temporary folder and the virtual clock noted at construction.
 */
#include "support/headless_app.h"

namespace talvo::testing {

namespace {

std::unique_ptr<platform::Platform> makeHost(const std::string& keys, const HeadlessAppOptions& options,
                                             const std::filesystem::path& dir) {
  platform::HeadlessOptions headless;
  headless.keys = keys;
  headless.clockStart = options.clock;
  headless.colour = options.colour;
  platform::Drives::Config drives;
  drives.directories['C'] = dir;
#ifdef TALVO_SHIPPED_DIR
  drives.directories['A'] = TALVO_SHIPPED_DIR;
#endif
  // Applied last, so options.drives can also replace the C: or A: mapping.
  for (const auto& [letter, folder] : options.drives) drives.directories[letter] = folder;
  drives.freeBytesOverride = options.freeBytes;
  return platform::makeHeadlessPlatform(headless, drives, options.environment);
}

}  // namespace

// Members are built in declaration order: dir_ exists before makeHost reads its path, and host
// before app receives it.
HeadlessApp::HeadlessApp(const std::string& keys, HeadlessAppOptions options)
    : host(makeHost(keys, options, dir_.path())), app(*host) {
  startMillis_ = backend().hostLocalMillis();
}

// Virtual milliseconds since construction, e.g. 1500 gives 1.5.
double HeadlessApp::elapsedSeconds() { return (backend().hostLocalMillis() - startMillis_) / 1000.0; }

}  // namespace talvo::testing
