// The lines a DX-cluster node sends, read one at a time: spots ("DX de" lines of the common
// node programs, and the rows of a SH/DX listing), WWV and WCY propagation bulletins,
// announcements, and everything else (prompts, greetings, talk, noise).
//
// A "DX de" line is read by its tokens, not its columns: node programs differ in how wide
// the spotter field is. DXSpider cuts the spotter to seven characters, so a skimmer's
// "DL8LAS-#:" arrives as "DL8LAS-" with no colon, while others print it whole; a colon may
// run into the frequency ("VE7CC-#:14025.0"). After the spotter come the frequency in kHz,
// the spotted call and a free comment; the time "HHMMZ" ends the line, followed by the
// spotter's locator on some nodes.
//
// A SH/DX listing row carries no "DX de": frequency, call, date ("24-Feb-2024"), time, the
// comment and the spotter in angle brackets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvo::links {

struct Spot {
  double khz = 0;
  std::string call;     // upper case
  std::string spotter;  // without its colon
  std::string comment;
  std::string mode;     // the stored mode text it would be logged with ("CW", "SSB", "FT8" ...)
  int hhmm = -1;        // the node's UTC time of the spot, -1 when the line has none
  std::string locator;  // the spotter's, when the node gives it
  bool skimmer = false;        // a CW or RTTY skimmer's spot (spotter "...-#")
  std::int64_t listedAt = -1;  // a listing row's date and time, seconds since 1970; -1 for none
  std::int64_t seen = 0;       // when it arrived (or was listed), on the program's clock
};

enum class ClusterLineKind { Spot, Bulletin, Announcement, Other };

struct ClusterLine {
  ClusterLineKind kind = ClusterLineKind::Other;
  Spot spot;         // for Spot
  std::string text;  // the line as received (control characters removed)
};

// Reads one line (without its line end). A line that looks like a spot but does not read as
// one (no frequency, no call) is Other.
ClusterLine readClusterLine(std::string_view line);

// The mode a spot would be logged in: named in the comment ("CW", "FT8", "USB" ...), else by
// where the frequency lies in today's band plans; "" when neither says.
std::string spotMode(std::string_view comment, double khz);

// Seconds since 1970 of a UTC date and time; -1 for a date that does not exist.
std::int64_t utcSeconds(int year, int month, int day, int hour, int minute);

}  // namespace talvo::links
