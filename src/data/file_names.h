// The station's file names, all derived from the data drive and the callsign suffix.
#pragma once

#include <string>
#include <vector>

namespace talvo {

struct FileNames {
  std::string MEMFILE;
  std::string XQSORAW, XQSO, XQSOPFX, XQSOCALL, XQSOZONE, XQSOSPCL, XQSODATE;
  std::string XCTYRAW, XCTY, XCTYPFX;
  std::string XOBLRAW, XOBL, XOBLI;
  std::string XDXPXRAW, XDXPX, XDXPXI;
  std::string todayRaw, today;  // the dated prefix table of today's calls (rules/today_table.h)
  std::string XCTQSO6, XCTQSO7, XNAQSO;
  std::string XSCRAP, XSCRAP2;
  std::string XSPOOL1, XSPOOL2, XSPOOL3;

  // DRIVE is "" or "B:"; USERSUFFIX as SUFFIX gives it.
  static FileNames derive(const std::string& drive, const std::string& userSuffix);
};

}  // namespace talvo
