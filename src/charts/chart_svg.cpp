/*
 * Writes a chart as a 960 by 560 SVG document by appending element text to one string. Svg
 * collects the output. svgOf writes the header, a title, a white background and a group carrying
 * the font, then the legend and either the empty-chart text, a chart of columns or a chart of
 * rows, each placed in fixed pixel bands. Every chart text goes through xmlText and every
 * coordinate through number, so the output is UTF-8 with one-decimal figures.
 */
#include "charts/chart_svg.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/screen.h"

namespace talvo {
namespace {

constexpr int kWidth = 960, kHeight = 560;
constexpr int kTop = 90, kBottom = 470;       // the plot's rows
constexpr int kLeft = 80, kRight = 760;       // a chart of columns
constexpr int kLabelsEnd = 250, kRowsLeft = 260;  // a chart of rows: labels, then bars
constexpr int kPanel = 790;

// The colours of the parts, those of the screen's blocks (the display's sixteen colours).
constexpr std::array<const char*, 11> kPartFills = {"#0000AA", "#AA0000", "#00AA00", "#AA00AA", "#00AAAA", "#AA5500",
                                                    "#5555FF", "#FF5555", "#55FF55", "#000000", "#FF55FF"};

// Text of the tables and the station made safe for XML: UTF-8, the five characters XML
// reserves written as references.
std::string xmlText(std::string_view cp437) {
  std::string out;
  // Conversion comes first. UTF-8 multibyte sequences use only bytes of 0x80 and up, so escaping
  // byte by byte never splits a character.
  for (char ch : platform::cp437ToUtf8(cp437)) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string number(double v) {
  char text[32];
  // One decimal place for coordinates: 12.345 is written as 12.3.
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

class Svg {
 public:
  void text(double x, double y, std::string_view content, const char* anchor = "start", int size = 12,
            const char* weight = "normal") {
    out_ += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + std::to_string(size) +
            "\" text-anchor=\"" + anchor + "\" font-weight=\"" + weight + "\">" + xmlText(content) + "</text>\n";
  }
  void rect(double x, double y, double w, double h, const char* fill) {
    out_ += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(w) + "\" height=\"" +
            number(h) + "\" fill=\"" + fill + "\"/>\n";
  }
  void line(double x1, double y1, double x2, double y2, const char* stroke) {
    out_ += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y2) +
            "\" stroke=\"" + stroke + "\" stroke-width=\"1\"/>\n";
  }
  // raw appends its text unescaped, for markup the callers build themselves.
  void raw(std::string_view s) { out_ += s; }
  // Returns a reference, so svgOf can move the finished text out.
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// A bar's tooltip: its label and each part's figure.
std::string tooltip(const Chart& c, const ChartBar& b) {
  // For label 1990 and parts 5 and 3 named Worked and Confirmed, this gives "1990: 5 Worked, 3
  // Confirmed". The chart's part names must cover every part of the bar.
  std::string t = b.label + ":";
  for (std::size_t p = 0; p < b.parts.size(); ++p)
    t += (p ? ", " : " ") + std::to_string(b.parts[p]) + " " + c.parts[p];
  return "<title>" + xmlText(t) + "</title>";
}

void legend(Svg& s, const Chart& c) {
  double x = 80;
  for (std::size_t p = 0; p < c.parts.size(); ++p) {
    s.rect(x, 52, 14, 14, kPartFills[p % kPartFills.size()]);
    s.text(x + 20, 64, c.parts[p]);
    // No font metrics are used: a name is taken at 7.5 px a character, after a 14 px swatch and a
    // 6 px gap, plus 24 between entries. Worked moves x by 20 + 45 + 24 = 89.
    x += 20 + 7.5 * static_cast<double>(c.parts[p].size()) + 24;
  }
}

void columns(Svg& s, const Chart& c) {
  // most starts at 1 so the scale's top is never 0, which yOf divides by.
  long most = 1;
  for (const ChartBar& b : c.bars) most = std::max(most, b.sum());
  // top is four steps, so top / 4 * k below is exact.
  const long top = axisStep(most, 4) * 4;
  const double height = kBottom - kTop;
  // Value 0 maps to y 470 and top to y 90; y grows downward.
  auto yOf = [&](long v) { return kBottom - height * static_cast<double>(v) / static_cast<double>(top); };
  for (int k = 0; k <= 4; ++k) {
    const long v = top / 4 * k;
    s.line(kLeft, yOf(v), kRight, yOf(v), k == 0 ? "#000000" : "#CCCCCC");
    s.text(kLeft - 8, yOf(v) + 4, std::to_string(v), "end");
  }
  s.line(kLeft, kTop, kLeft, kBottom, "#000000");
  s.text(kLeft - 8, kTop - 12, c.unit, "end");
  // Unlike the screen, every bar keeps its own column, with the 680 px shared evenly.
  const double width = static_cast<double>(kRight - kLeft) / static_cast<double>(c.bars.size());
  // Labels every ceil(40 / width) bars, so they stand at least 40 px apart. For 40 bars, each is
  // 17 px wide and 40 / 17 + 0.999 = 3.35, so every 3rd bar is labelled.
  const std::size_t every = static_cast<std::size_t>(std::max(1.0, 40.0 / width + 0.999));
  for (std::size_t i = 0; i < c.bars.size(); ++i) {
    const ChartBar& b = c.bars[i];
    const double x = kLeft + width * static_cast<double>(i);
    // Each bar's rects sit in a group whose title a browser shows as its tooltip.
    s.raw("<g>" + tooltip(c, b) + "\n");
    long below = 0;
    for (std::size_t p = 0; p < b.parts.size(); ++p) {
      // Empty and negative parts are skipped, so below sums only the drawn parts.
      if (b.parts[p] <= 0) continue;
      // Each part is 80% of the slot, centred, rising from the top of the parts below it by its
      // own value.
      s.rect(x + width * 0.1, yOf(below + b.parts[p]), width * 0.8, yOf(below) - yOf(below + b.parts[p]),
             kPartFills[p % kPartFills.size()]);
      below += b.parts[p];
    }
    s.raw("</g>\n");
    if (i % every == 0) s.text(x + width / 2, kBottom + 18, b.label, "middle", 11);
  }
  // Totals at x 790, 56 px apart: the name, then the figure and unit in bold below it.
  double y = kTop + 10;
  for (const auto& [name, value] : c.totals) {
    s.text(kPanel, y, name);
    s.text(kPanel, y + 22, std::to_string(value) + " " + c.unit, "start", 18, "bold");
    y += 56;
  }
}

void rows(Svg& s, const Chart& c) {
  long most = 1;
  for (const ChartBar& b : c.bars) most = std::max(most, b.sum());
  const long top = axisStep(most, 4) * 4;
  // Row pitch up to 30 px, shrunk so all rows fit in 300 px: 20 bars get 15 px each.
  const double pitch = std::min(30.0, 300.0 / static_cast<double>(c.bars.size()));
  const double span = kRight - kRowsLeft;
  auto xOf = [&](long v) { return kRowsLeft + span * static_cast<double>(v) / static_cast<double>(top); };
  // The axis sits right under the last row.
  const double bottom = kTop + pitch * static_cast<double>(c.bars.size());
  for (int k = 0; k <= 4; ++k) {
    const long v = top / 4 * k;
    s.line(xOf(v), kTop - 4, xOf(v), bottom, k == 0 ? "#000000" : "#CCCCCC");
    s.text(xOf(v), bottom + 16, std::to_string(v), "middle");
  }
  s.text(kRight + 28, bottom + 16, c.unit);
  double y = kTop;
  for (const ChartBar& b : c.bars) {
    // Labels end at x 250; a baseline at 0.65 of the pitch sets the text about on the bar's
    // middle.
    s.text(kLabelsEnd, y + pitch * 0.65, b.label, "end");
    s.raw("<g>" + tooltip(c, b) + "\n");
    long left = 0;
    for (std::size_t p = 0; p < b.parts.size(); ++p) {
      if (b.parts[p] <= 0) continue;
      s.rect(xOf(left), y + pitch * 0.15, xOf(left + b.parts[p]) - xOf(left), pitch * 0.7,
             kPartFills[p % kPartFills.size()]);
      left += b.parts[p];
    }
    s.raw("</g>\n");
    // The note starts 8 px after the bar's end; left is then the sum of the drawn parts.
    if (!b.note.empty()) s.text(xOf(left) + 8, y + pitch * 0.65, b.note);
    y += pitch;
  }
  // Totals go 32 px under the axis figures, 22 px apart.
  y = bottom + 48;
  for (const auto& [name, value] : c.totals) {
    s.text(kRowsLeft, y, name + ": " + std::to_string(value), "start", 14, "bold");
    y += 22;
  }
}

}  // namespace

std::string svgOf(const Chart& chart) {
  Svg s;
  s.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\" viewBox=\"0 0 " +
        std::to_string(kWidth) + " " + std::to_string(kHeight) + "\">\n");
  // A document title for viewers, besides the drawn heading.
  s.raw("<title>" + xmlText(chart.title) + "</title>\n");
  // Painted first, so it lies under everything drawn after it.
  s.rect(0, 0, kWidth, kHeight, "#FFFFFF");
  s.raw("<g font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" fill=\"#000000\">\n");
  s.text(kWidth / 2.0, 32, chart.title, "middle", 20, "bold");
  legend(s, chart);
  if (chart.bars.empty()) {
    s.text(kWidth / 2.0, kHeight / 2.0, chart.whenEmpty, "middle", 16);
  } else if (chart.byYear) {
    columns(s, chart);
  } else {
    rows(s, chart);
  }
  s.raw("</g>\n</svg>\n");
  // Moves the buffer out instead of copying it.
  return std::move(s.out());
}

}  // namespace talvo
