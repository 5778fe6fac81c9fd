// The charts as SVG pictures: well-formed XML holding the chart's figures as text and nothing
// fetched from elsewhere; `talvo-exchange chart` writing them where an export may write; and,
// where a Chromium is installed (make deps-browser), one picture opened in it headless and
// its screenshot showing the chart.
#include "charts/chart_svg.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "charts/chart.h"
#include "exchange/exchange_fixtures.h"
#include "support/station.h"
#include "support/temp_dir.h"

#ifdef TALVO_HAVE_ZLIB
#include <zlib.h>
#endif

namespace talvo {
namespace {

namespace fs = std::filesystem;
using exchange::fixtures::CommandRun;
using exchange::fixtures::exchangeCommand;
using exchange::fixtures::quoted;
using exchange::fixtures::readFile;

// ---- a small XML well-formedness check ------------------------------------------------

// Why the text is not well-formed XML (every tag closed in order, attributes quoted, "&" only
// in the five references or a character reference, "<" only in markup); "" when it is.
std::string xmlFault(const std::string& x) {
  // The names of elements opened and not yet closed; an end tag must match the last one, and text
  // other than whitespace is allowed only while this is non-empty.
  std::vector<std::string> open;
  std::size_t i = 0;
  // Reads a name starting at `at` and moves `at` past its letters, digits, '-', ':', '_' and '.';
  // it returns "" and leaves `at` where it was when the first character is none of these.
  auto name = [&](std::size_t& at) {
    const std::size_t start = at;
    while (at < x.size() && (std::isalnum(static_cast<unsigned char>(x[at])) || x[at] == '-' || x[at] == ':' ||
                             x[at] == '_' || x[at] == '.'))
      ++at;
    return x.substr(start, at - start);
  };
  // True when the '&' at `at` begins one of the five named references, or when it begins "&#" and
  // a ';' comes somewhere later in the text.
  auto entity = [&](std::size_t at) {
    for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
      if (x.compare(at, std::strlen(e), e) == 0) return true;
    return x.compare(at, 2, "&#") == 0 && x.find(';', at) != std::string::npos;
  };
  // Set by the first start tag, so a start tag met later with nothing open is reported as a second
  // root.
  bool root = false;
  while (i < x.size()) {
    if (x[i] == '&' && !entity(i)) return "a bare & at " + std::to_string(i);
    // Every '>' that ends markup is consumed by the branches below, so a '>' reached here lies in
    // text.
    if (x[i] == '>') return "a bare > at " + std::to_string(i);
    if (x[i] != '<') {
      // Whitespace around the root, such as a trailing newline, passes; "x<svg/>" fails here.
      if (open.empty() && !std::isspace(static_cast<unsigned char>(x[i]))) return "text outside the root";
      ++i;
      continue;
    }
    // Processing instructions such as the XML declaration are skipped whole, and their content is
    // not checked.
    if (x.compare(i, 2, "<?") == 0) {
      i = x.find("?>", i);
      if (i == std::string::npos) return "an unclosed declaration";
      i += 2;
      continue;
    }
    // A comment is skipped up to its "-->", so an '&' or a '<' inside it is never seen.
    if (x.compare(i, 4, "<!--") == 0) {
      i = x.find("-->", i);
      if (i == std::string::npos) return "an unclosed comment";
      i += 3;
      continue;
    }
    // After '<', a '/' marks an end tag; `i` steps past "</" or "<" so that the name follows.
    const bool closing = x[i + 1] == '/';
    i += closing ? 2 : 1;
    const std::string tag = name(i);
    if (tag.empty()) return "a tag without a name at " + std::to_string(i);
    if (closing) {
      // For "<svg><g></svg></g>", "g" is still open when </svg> arrives, so the check fails here.
      if (open.empty() || open.back() != tag) return "</" + tag + "> closes nothing open";
      open.pop_back();
      // No whitespace is skipped, so only '>' may follow the name directly.
      if (x[i] != '>') return "junk in </" + tag + ">";
      ++i;
      continue;
    }
    if (open.empty() && root) return "a second root element";
    root = true;
    // Reads attributes until "/>" ends an empty element, which is not pushed, or '>' opens one,
    // which is pushed onto `open`.
    for (;;) {
      while (i < x.size() && std::isspace(static_cast<unsigned char>(x[i]))) ++i;
      if (x.compare(i, 2, "/>") == 0) {
        i += 2;
        break;
      }
      if (x[i] == '>') {
        open.push_back(tag);
        ++i;
        break;
      }
      // Each attribute must be name="value" with no space around '='; a bare value such as a=1, or
      // a single-quoted one, fails here.
      if (name(i).empty() || x[i] != '=' || x[i + 1] != '"') return "an attribute of <" + tag + "> not quoted";
      const std::size_t end = x.find('"', i + 2);
      // The value runs to the next '"'; a '<' inside it fails, but an '&' inside it is not
      // checked.
      if (end == std::string::npos || x.substr(i + 2, end - i - 2).find('<') != std::string::npos)
        return "an attribute of <" + tag + "> not closed";
      i = end + 1;
    }
  }
  // For "<svg>" the text ends while svg is still open.
  if (!open.empty()) return "<" + open.back() + "> never closed";
  // Empty or whitespace-only text reaches here with no root.
  return root ? "" : "no root element";
}

// One well-formed sample, then one sample each of misnested tags, a bare '&', an unquoted
// attribute and an unclosed element.
TEST(ChartSvg, TheCheckItselfCatchesBrokenXml) {
  EXPECT_EQ(xmlFault("<svg><g a=\"1\"><text>A &amp; B</text></g></svg>"), "");
  EXPECT_NE(xmlFault("<svg><g></svg></g>"), "");
  EXPECT_NE(xmlFault("<svg><text>A & B</text></svg>"), "");
  EXPECT_NE(xmlFault("<svg a=1></svg>"), "");
  EXPECT_NE(xmlFault("<svg>"), "");
}

// What a picture must never hold: a script, a link or anything fetched from elsewhere.
void expectSelfContained(const std::string& svg) {
  // Each banned fragment found fails and is named in the message; "href" also matches any prefixed
  // form such as xlink:href.
  for (const char* banned : {"<script", "href", "url(", "@import", "<image", "<foreignObject", "<a ", "onload", "<style"})
    EXPECT_EQ(svg.find(banned), std::string::npos) << banned;
  std::size_t at = 0;
  // Every "http" must start the SVG namespace name, which is 26 characters long; stepping 4 past
  // each hit lets the search go on to the next one.
  while ((at = svg.find("http", at)) != std::string::npos) {
    EXPECT_EQ(svg.compare(at, 26, "http://www.w3.org/2000/svg"), 0) << svg.substr(at, 40);
    at += 4;
  }
}

// The last entries, 123 worked and 99 confirmed, are the figures the test below finds labelled for
// 1993.
Chart fixtureChart() {
  ProgressFigures f;
  f.years = {1990, 1993};
  f.worked = {3, 5, 5, 123};
  f.confirmed = {1, 2, 4, 99};
  Chart c = progressChart("W1HAM", f);
  // The text is appended to the title so the test can see it escaped and converted in the SVG.
  c.title += " <&> \x84";  // a reserved character and a code-page letter (a-umlaut)
  return c;
}

TEST(ChartSvg, IsWellFormedAndHoldsTheFiguresAsText) {
  const std::string svg = svgOf(fixtureChart());
  EXPECT_EQ(xmlFault(svg), "");
  expectSelfContained(svg);
  EXPECT_NE(svg.find(">123 countries</text>"), std::string::npos);
  EXPECT_NE(svg.find(">99 countries</text>"), std::string::npos);
  // The 24 is 123 worked minus 99 confirmed.
  EXPECT_NE(svg.find("<title>1993: 99 confirmed, 24 worked, not confirmed</title>"), std::string::npos);
  EXPECT_NE(svg.find("&lt;&amp;&gt; \xC3\xA4"), std::string::npos);  // escaped, and in UTF-8

  // With no missing countries the chart still gives well-formed SVG, with a sentence in place of
  // bars.
  std::vector<MissingCountry> none;
  const std::string empty = svgOf(missingChart("W1HAM", none));
  EXPECT_EQ(xmlFault(empty), "");
  EXPECT_NE(empty.find("Every band a current country was worked on is confirmed."), std::string::npos);
}

// The axis reaches the longest bar in four round steps, never much beyond it.
TEST(ChartAxis, StepsAreRoundAndReachTheLongestBar) {
  // Pairs of a longest bar and its expected step. For 208 the step is 60 and 4 × 60 = 240 ≥ 208;
  // for 9 it is 3 and 12 ≥ 9; a longest bar of 0 still gets a step of 1.
  const std::pair<long, long> cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {208, 60},
                                         {340, 100}, {1000, 300}, {1000001, 300000}};
  for (const auto& [most, step] : cases) {
    EXPECT_EQ(axisStep(most, 4), step) << most;
    EXPECT_GE(axisStep(most, 4) * 4, most) << most;
  }
}

// ---- talvo-exchange chart ------------------------------------------------------------

class ChartCommand : public ::testing::Test {
 protected:
  // The demo station is built once for the whole suite and shared by its tests, while each test
  // gets a scratch folder of its own through `scratch_`.
  static void SetUpTestSuite() {
    folder_ = new testing::TempDir;
    exchange::fixtures::makeDemo(folder_->path() / "station", 400);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  fs::path station() const { return folder_->path() / "station"; }
  fs::path scratch() const { return scratch_.path(); }
  // Prefixes the "chart" subcommand and passes the test's scratch folder along with it.
  CommandRun run(const std::string& args) const { return exchangeCommand("chart " + args, scratch()); }

  static testing::TempDir* folder_;
  testing::TempDir scratch_;
};
testing::TempDir* ChartCommand::folder_ = nullptr;

TEST_F(ChartCommand, WritesEveryKindWithTheStatisticsFigures) {
  // Each chart kind is written to a file named after the kind plus ".svg"; the band-slots check
  // below reads the file written here.
  for (const ChartKind& kind : chartKinds()) {
    const fs::path file = scratch() / (std::string(kind.name) + ".svg");
    const CommandRun r = run(quoted(station()) + " " + kind.name + " " + quoted(file));
    ASSERT_EQ(r.status, 0) << kind.name << ": " << r.output;
    const std::string svg = readFile(file);
    EXPECT_EQ(xmlFault(svg), "") << kind.name;
    expectSelfContained(svg);
  }
  // The same figures as the chart made in the program.
  auto open = exchange::fixtures::openStation(station());
  // The same chart built in process from the same station, so its figures can be compared with the
  // file's.
  const Chart slots = chartNamed(open->app(), "band-slots");
  const std::string svg = readFile(scratch() / "band-slots.svg");
  // Each total must appear as "name: value", and each bar's note as the whole text of a text
  // element.
  for (const auto& [name, value] : slots.totals)
    EXPECT_NE(svg.find(name + ": " + std::to_string(value)), std::string::npos) << name;
  for (const ChartBar& b : slots.bars) EXPECT_NE(svg.find(">" + b.note + "</text>"), std::string::npos) << b.label;
  // Makes sure the first total compared above is not zero.
  EXPECT_GT(slots.totals[0].second, 0);
}

TEST_F(ChartCommand, WritesOnlyWhereAnExportMay) {
  // A FIFO, a folder and an existing file are set up as targets that the command must refuse.
  ASSERT_EQ(::mkfifo((scratch() / "fifo").c_str(), 0600), 0);
  fs::create_directory(scratch() / "folder");
  exchange::fixtures::writeFile(scratch() / "old.svg", "mine");
  struct Case {
    const char* what;
    std::string args;
    int status;
    const char* says;
  };
  // Each case gives the exit status and a piece of output to expect; for "no station" the piece is
  // "", which any output contains, so only the status is checked there.
  const std::vector<Case> cases = {
      {"an existing file", quoted(station()) + " progress " + quoted(scratch() / "old.svg"), 2, "--force"},
      {"a FIFO", "--force " + quoted(station()) + " progress " + quoted(scratch() / "fifo"), 2, "is a FIFO"},
      {"a folder", "--force " + quoted(station()) + " progress " + quoted(scratch() / "folder"), 2, "is a folder"},
      {"a device", "--force " + quoted(station()) + " progress /dev/null", 2, "is a device"},
      {"the log", "--force " + quoted(station()) + " progress " + quoted(station() / "DEMQSO.DBF"), 2,
       "file of the station"},
      {"no such chart", quoted(station()) + " pie " + quoted(scratch() / "x.svg"), 2, "KIND is one of"},
      {"no station", quoted(scratch()) + " progress " + quoted(scratch() / "x.svg"), 2, ""},
      {"an unwritable folder", quoted(station()) + " progress " + quoted(scratch() / "none" / "x.svg"), 1, "TALVO"},
  };
  // Read before the cases run, so it can show that none of them, even with --force, changed the
  // log.
  const std::string log = readFile(station() / "DEMQSO.DBF");
  for (const Case& c : cases) {
    const CommandRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.what << ": " << r.output;
  }
  // Afterwards the refused targets are unchanged, and neither the unknown kind nor the missing
  // station left an x.svg behind.
  EXPECT_EQ(readFile(scratch() / "old.svg"), "mine");
  EXPECT_EQ(readFile(station() / "DEMQSO.DBF"), log);
  EXPECT_FALSE(fs::exists(scratch() / "x.svg"));

  // With --force the existing file is replaced by a picture.
  const CommandRun forced = run("--force " + quoted(station()) + " progress " + quoted(scratch() / "old.svg"));
  EXPECT_EQ(forced.status, 0) << forced.output;
  EXPECT_NE(readFile(scratch() / "old.svg").find("<svg"), std::string::npos);
  // "-" as the target sends the SVG to standard output, which must start with the XML declaration;
  // rfind at position 0 tests that prefix.
  const CommandRun out = run(quoted(station()) + " activity -");
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(out.standardOutput.rfind("<?xml", 0), 0u);
  EXPECT_EQ(xmlFault(out.standardOutput), "");
}

// ---- the picture in a browser ---------------------------------------------------------

// The Chromium to run: TALVO_CHROMIUM, else chromium or chromium-browser on the PATH.
std::string chromium() {
  // A non-empty TALVO_CHROMIUM is returned as given, without checking that it can be run.
  if (const char* given = std::getenv("TALVO_CHROMIUM"); given && *given) return given;
  const char* path = std::getenv("PATH");
  // Walks PATH entry by entry, split at ':'; an unset PATH searches nothing, and an empty entry
  // gives a name relative to the working folder.
  for (std::string_view dirs = path ? path : ""; !dirs.empty();) {
    const std::size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? "" : dirs.substr(colon + 1);
    for (const char* name : {"chromium", "chromium-browser"})
      if (::access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
  }
  // An empty result makes the browser test skip.
  return "";
}

// Runs the program in a process group of its own; it is killed (by that group's id) when it
// has not ended within `seconds`. The exit status, or -1 when it had to be killed.
int runBounded(const std::vector<std::string>& argv, int seconds) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // execv needs writable char pointers and does not search PATH, so argv[0] must be a path; the
    // child's output goes to /dev/null, and a failed exec ends it with 127.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  // Polls every 50 ms: waitpid with WNOHANG returns 0 while the child is still running.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    // Past the deadline the whole group is killed and the child reaped, so no zombie stays behind.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(-pid, SIGKILL);  // helpers the browser left behind in its group
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#ifdef TALVO_HAVE_ZLIB
// Pixels are stored row by row, three bytes each, so `at(x, y)` indexes y × width + x.
struct Image {
  int width = 0, height = 0;
  std::vector<std::array<unsigned char, 3>> pixels;
  const std::array<unsigned char, 3>& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// Reads four bytes most significant first, the order PNG uses for chunk lengths and image sizes.
std::uint32_t bigEndian(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at]) << 24 | static_cast<unsigned char>(s[at + 1]) << 16 |
                                    static_cast<unsigned char>(s[at + 2]) << 8 | static_cast<unsigned char>(s[at + 3]));
}

// An 8-bit RGB or RGBA PNG as a screenshot writes it; empty when it is none.
Image readPng(const std::string& png) {
  Image img;
  // Text that does not start with the eight-byte PNG signature gives an empty image.
  if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return img;
  std::string data;
  int channels = 0;
  // A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, so the next one starts
  // 12 + length further on; the CRCs are not checked.
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::uint32_t length = bigEndian(png, at);
    const std::string type = png.substr(at + 4, 4);
    if (type == "IHDR") {
      img.width = static_cast<int>(bigEndian(png, at + 8));
      img.height = static_cast<int>(bigEndian(png, at + 12));
      // Only 8-bit RGB (colour type 2) and 8-bit RGBA (type 6) are read; any other format gives an
      // empty image.
      const int depth = png[at + 16], colour = png[at + 17];
      if (depth != 8 || (colour != 2 && colour != 6)) return {};
      channels = colour == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      // The IDAT chunks, joined in order, form a single zlib stream.
      data += png.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(channels);
  // Each row is a filter byte followed by `stride` bytes; for a 960-pixel RGBA row the stride is
  // 3840, so the row takes 3841 bytes.
  std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(img.height));
  uLongf size = raw.size();
  // `channels` stays 0 when no IHDR chunk was seen.
  if (channels == 0 || uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK)
    return {};
  // `prev` starts as zeros, because PNG treats the row above the first one as zero.
  std::vector<unsigned char> prev(stride, 0), line(stride);
  for (int y = 0; y < img.height; ++y) {
    const unsigned char* in = &raw[static_cast<std::size_t>(y) * (stride + 1)];
    for (std::size_t i = 0; i < stride; ++i) {
      // a is the same channel one pixel to the left, b the byte above, and c the one above and to
      // the left; each is 0 past the left edge.
      const int a = i >= static_cast<std::size_t>(channels) ? line[i - static_cast<std::size_t>(channels)] : 0;
      const int b = prev[i];
      const int c = i >= static_cast<std::size_t>(channels) ? prev[i - static_cast<std::size_t>(channels)] : 0;
      int predicted = 0;
      // The row's filter byte selects the predictor: 1 left, 2 above, 3 their average, 4 Paeth; 0
      // and any other value add nothing.
      switch (in[0]) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          // Paeth picks whichever of a, b, c is nearest to a + b − c, with ties going to a and
          // then b. For a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so c is chosen.
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      // The cast wraps the sum modulo 256, as PNG's filters need.
      line[i] = static_cast<unsigned char>(in[1 + i] + predicted);
    }
    for (int x = 0; x < img.width; ++x) {
      const unsigned char* p = &line[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels)];
      // Keeps the first three channels and drops the alpha.
      img.pixels.push_back({p[0], p[1], p[2]});
    }
    prev = line;
  }
  return img;
}

// Counts pixels whose three channels each lie within 23 of the given colour.
long pixelsLike(const Image& img, int r, int g, int b) {
  long n = 0;
  for (const auto& p : img.pixels)
    if (std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24) ++n;
  return n;
}
#endif

TEST(ChartInBrowser, AScreenshotShowsTheChart) {
  const std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "no Chromium installed (make deps-browser installs one)";
#ifndef TALVO_HAVE_ZLIB
  GTEST_SKIP() << "built without zlib, which reading the screenshot needs";
#else
  testing::TempDir dir;
  const fs::path svg = dir.path() / "progress.svg";
  // The picture is written to a file so Chromium can open it through a file URL.
  exchange::fixtures::writeFile(svg, svgOf(fixtureChart()));
  const fs::path shot = dir.path() / "shot.png";
  // Headless Chromium screenshots a 960×560 window, using a profile in the temporary folder and
  // with background networking off, and is killed after 60 seconds.
  const int status = runBounded({browser, "--headless", "--no-sandbox", "--disable-gpu",
                                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                 "--no-first-run", "--user-data-dir=" + (dir.path() / "profile").string(),
                                 "--hide-scrollbars", "--window-size=960,560", "--screenshot=" + shot.string(),
                                 "file://" + svg.string()},
                                60);
  ASSERT_EQ(status, 0) << browser << " did not end well within a minute";
  const Image img = readPng(readFile(shot));
  ASSERT_EQ(img.width, 960);
  ASSERT_GE(img.height, 540);
  // The confirmed part of the bars in blue, the rest in red, on white, with the title's text.
  EXPECT_GT(pixelsLike(img, 0x00, 0x00, 0xAA), 5000);
  EXPECT_GT(pixelsLike(img, 0xAA, 0x00, 0x00), 500);
  // 960 × 300 = 288000 near-white pixels are needed.
  EXPECT_GT(pixelsLike(img, 0xFF, 0xFF, 0xFF), 960 * 300);
  long dark = 0;
  // Within rows 10 to 44 and columns 100 to 859, pixels whose red and blue are both below 100
  // count as the title's dark text; each true comparison adds 1.
  for (int y = 10; y < 45; ++y)
    for (int x = 100; x < 860; ++x) dark += img.at(x, y)[0] < 100 && img.at(x, y)[2] < 100;
  EXPECT_GT(dark, 200) << "no title";
#endif
}

}  // namespace
}  // namespace talvo
