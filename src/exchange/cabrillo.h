// Cabrillo, the text format contest programs submit logs in: header lines "TAG: value"
// between START-OF-LOG and END-OF-LOG, and one "QSO:" line per contact:
//
//   QSO: freq mo date       time call-sent  exchange-sent  call-rcvd  exchange-rcvd  [t]
//   QSO: 14025 CW 2026-01-03 1234 W3DEMO     599 05        DL1ABC     599 14
//
// freq in kHz (or a VHF band designator such as 50 or 144, in MHz), mo CW, PH, FM, RY or DG,
// date YYYY-MM-DD, time HHMM. The exchanges differ by contest but sent and received carry
// the same number of fields; an odd field at the end is the transmitter of a multi-operator
// station.
//
// A QSO line is taken only when its fields read as what they are: a frequency or a band, one
// of the five modes, a day, a time, and both calls looking like callsigns where the
// exchanges put them. Any other line is refused with its line number and why; nothing of it
// is logged. Lines end with CR LF, LF or a lone CR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/line_problems.h"

namespace talvo::exchange {

struct CabrilloQso {
  int line = 0;
  double frequencyMHz = 0;     // 0 when the line gives a band TALVO cannot keep
  bool frequencyKept = true;   // false: the frequency or band lies beyond what the log keeps
  std::string mode;            // CW, PH, FM, RY, DG as written (upper case)
  std::string date;            // YYYYMMDD
  std::string time;            // HHMM
  std::string theirCall;
  std::vector<std::string> sent, received;
};

using CabrilloProblem = LineProblem;

struct CabrilloLog {
  std::string contest;  // the CONTEST: header, upper case
  std::vector<CabrilloQso> qsos;
  LineProblems problems;
};

// Letters and digits (portable parts after "/"), a digit with something before it and a
// letter after it, ending in a letter: W1AW, 2E0ABC, 4U1ITU, DL1ABC/P; not 599, 05, 5NN, CW.
bool looksLikeCallsign(std::string_view text);

bool looksLikeCabrillo(std::string_view text);
CabrilloLog readCabrillo(std::string_view text);

}  // namespace talvo::exchange
