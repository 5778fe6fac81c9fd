// talvo_fuzz: the readers of others' bytes under mutation for a given time.
//
//   talvo_fuzz TARGET [SECONDS] [--corpus DIR] [--found DIR] [--seed N] [--timeout S]
//   talvo_fuzz TARGET --replay FILE...
//   talvo_fuzz --list
//
// It starts from the seeds of tests/fuzz/corpus/TARGET/ and runs inputs made from them by
// small random changes. Built in the fuzz build (make fuzz), the program's libraries report
// the edges each input runs through, and an input that reaches new ones joins the corpus
// (and is written to the found folder, to be copied into the seeds when it shows something
// worth keeping). An input that crashes, trips a sanitizer or a target's check, or runs past
// the time limit is written to the found folder as crash-* or hang-*; the run then ends with
// status 1. `--replay` runs given files once, to reproduce one.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/lib/coverage.h"
#include "fuzz/lib/fuzz_targets.h"
#include "fuzz/lib/mutator.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;
using talvo::fuzz::Target;

constexpr std::size_t kMaxInput = 1 << 20;

// What a signal handler needs to save the input that was running: set before each run.
struct Running {
  const std::string* input = nullptr;
  char folder[4096] = {};
} running;

// FNV-1a of the input, so the same input is saved under the same name.
std::uint64_t hashOf(const char* data, std::size_t size) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
  return h;
}

// Only async-signal-safe calls: it runs inside a signal handler or a sanitizer's last words.
void saveRunning(const char* kind) {
  if (!running.input) return;
  const std::string& in = *running.input;
  char path[4200];
  std::size_t n = 0;
  for (const char* p : {static_cast<const char*>(running.folder), "/", kind, "-"})
    for (; *p && n < sizeof path - 20; ++p) path[n++] = *p;
  std::uint64_t h = hashOf(in.data(), in.size());
  for (int i = 15; i >= 0; --i) path[n++] = "0123456789abcdef"[(h >> (4 * i)) & 0xF];
  path[n] = '\0';
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    for (std::size_t done = 0; done < in.size();) {
      const ssize_t w = ::write(fd, in.data() + done, in.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    ::close(fd);
  }
  const char note[] = "talvo_fuzz: saved the input that failed as ";
  [[maybe_unused]] ssize_t r = ::write(2, note, sizeof note - 1);
  r = ::write(2, path, n);
  r = ::write(2, "\n", 1);
}

void onDeath() { saveRunning("crash"); }

// The run ends with status 1, as after a sanitizer's report.
void onSignal(int sig) {
  saveRunning(sig == SIGALRM ? "hang" : "crash");
  _exit(1);
}

void catchFaults() {
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(onDeath);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) ::signal(sig, onSignal);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> readCorpus(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> corpus;
  for (const fs::path& f : files) corpus.push_back(readFile(f));
  if (corpus.empty()) corpus.emplace_back();
  return corpus;
}

// A target with a fault planted where the mutations soon reach it: the check that the loop
// catches a fault and keeps its input (a CTest test runs it).
const Target kSelfCheck{"self-check",
                        [](std::string_view input) {
                          if (input.find("<EOR>") != std::string_view::npos) talvo::fuzz::fail("the planted fault");
                        },
                        {"<EOR>"}};

const Target* findTarget(std::string_view name) {
  return name == kSelfCheck.name ? &kSelfCheck : talvo::fuzz::findTarget(name);
}

struct Options {
  const Target* target = nullptr;
  double seconds = 60;
  fs::path corpus, found;
  std::uint64_t seed = 0;
  unsigned timeout = 20;
  std::vector<fs::path> replay;
};

int usage() {
  std::cerr << "usage: talvo_fuzz TARGET [SECONDS] [--corpus DIR] [--found DIR] [--seed N] [--timeout S]\n"
               "       talvo_fuzz TARGET --replay FILE...\n"
               "       talvo_fuzz --list\n";
  return 2;
}

bool parse(int argc, char** argv, Options& o) {
  if (argc < 2 || !(o.target = findTarget(argv[1]))) return false;
  o.corpus = fs::path(TALVO_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / o.target->name;
  o.found = fs::path("fuzz-found") / o.target->name;
  o.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--replay") {
      for (++i; i < argc; ++i) o.replay.emplace_back(argv[i]);
      return !o.replay.empty();
    }
    if (a == "--corpus" && hasValue) o.corpus = argv[++i];
    else if (a == "--found" && hasValue) o.found = argv[++i];
    else if (a == "--seed" && hasValue) o.seed = std::stoull(argv[++i]);
    else if (a == "--timeout" && hasValue) o.timeout = static_cast<unsigned>(std::stoul(argv[++i]));
    else if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0]))) o.seconds = std::stod(a);
    else return false;
  }
  return true;
}

void runOne(const Options& o, const std::string& input) {
  running.input = &input;
  talvo::fuzz::Coverage::clear();
  ::alarm(o.timeout);
  o.target->run(input);
  ::alarm(0);
  running.input = nullptr;
}

void saveFound(const fs::path& folder, const std::string& input) {
  char name[32];
  std::snprintf(name, sizeof name, "cov-%016llx", static_cast<unsigned long long>(hashOf(input.data(), input.size())));
  std::ofstream(folder / name, std::ios::binary) << input;
}

int fuzz(const Options& o) {
  std::vector<std::string> corpus = readCorpus(o.corpus);
  std::size_t largest = 0;
  talvo::fuzz::Coverage coverage;
  for (const std::string& seed : corpus) {
    runOne(o, seed);
    coverage.takeNew();
    largest = std::max(largest, seed.size());
  }
  std::cerr << "talvo_fuzz: " << o.target->name << ", " << corpus.size() << " seeds from " << o.corpus.string()
            << ", seed " << o.seed << ", " << o.seconds << " s"
            << (coverage.edges() ? "" : " (no coverage: a plain mutation run; `make fuzz` builds the guided one)")
            << "\n";
  talvo::fuzz::Mutator mutator(o.seed, o.target->tokens, std::min(kMaxInput, std::max<std::size_t>(4 * largest, 4096)));
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(o.seconds);
  auto report = start;
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    const std::string& parent = corpus[mutator.below(corpus.size())];
    const std::string child = mutator.mutate(parent, corpus[mutator.below(corpus.size())]);
    runOne(o, child);
    ++runs;
    if (coverage.takeNew()) {
      corpus.push_back(child);
      saveFound(o.found, child);
    }
    if (const auto now = std::chrono::steady_clock::now(); now - report > std::chrono::seconds(10) || now >= end) {
      report = now;
      const double secs = std::chrono::duration<double>(now - start).count();
      std::cerr << "talvo_fuzz: " << runs << " runs (" << static_cast<long>(runs / std::max(secs, 0.001))
                << "/s), corpus " << corpus.size() << ", edges " << coverage.edges() << "\n";
    }
  }
  std::cerr << "talvo_fuzz: " << o.target->name << ": no fault in " << runs << " runs\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Target& t : talvo::fuzz::targets()) std::cout << t.name << "\n";
    return 0;
  }
  Options o;
  if (!parse(argc, argv, o)) return usage();
  // The targets' scratch files (the station, the input) on a memory file system when there
  // is one: the store flushes every file it replaces to the disk, which on a real disk costs
  // more than the rest of a run.
  std::error_code ec;
  if (!std::getenv("TMPDIR") && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
    ::setenv("TMPDIR", "/dev/shm", 1);
  fs::create_directories(o.found, ec);
  std::snprintf(running.folder, sizeof running.folder, "%s", o.found.c_str());
  catchFaults();
  if (o.replay.empty()) return fuzz(o);
  for (const fs::path& file : o.replay) {
    const std::string input = readFile(file);
    runOne(o, input);
    std::cerr << "talvo_fuzz: " << file.string() << ": no fault\n";
  }
  return 0;
}
