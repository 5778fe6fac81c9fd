/*
 * Builds the set of station file names from the data drive and the callsign suffix. Shared
 * reference copies are named from the drive alone, so one copy serves every station. The station's
 * own tables, indexes and settings file are named from the drive plus the suffix. For example,
 * drive "B:" and suffix "X" give "B:XQSO.DBF" and "B:DXQ.DBF".
 */
#include "data/file_names.h"

namespace talvo {

FileNames FileNames::derive(const std::string& drive, const std::string& userSuffix) {
  const std::string station = drive + userSuffix;
  FileNames f;
  f.MEMFILE = station + ".MEM";
  // Raw reference tables, scratch files and report spools use the drive only, with no station
  // suffix.
  f.XQSORAW = drive + "DXQ.DBF";
  f.XQSO = station + "QSO.DBF";
  f.XQSOPFX = station + "PFX.IND";
  f.XQSOCALL = station + "CALL.IND";
  f.XQSOZONE = station + "ZONE.IND";
  f.XQSOSPCL = station + "SPCL.IND";
  f.XQSODATE = station + "DATE.IND";
  f.XCTYRAW = drive + "DXC.DBF";
  f.XCTY = station + "CTY.DBF";
  f.XCTYPFX = station + "CTY.IND";
  f.XOBLRAW = drive + "DXO.DBF";
  f.XOBL = station + "OBL.DBF";
  f.XOBLI = station + "OBL.IND";
  f.XDXPXRAW = drive + "DXPX.DBF";
  f.XDXPX = station + "DXPX.DBF";
  f.XDXPXI = station + "DXPX.IND";
  f.todayRaw = drive + "DXTODAY.DBF";
  f.today = station + "TDY.DBF";
  f.XCTQSO6 = drive + "DXCT6.DBF";
  f.XCTQSO7 = drive + "DXCT7.DBF";
  f.XNAQSO = drive + "DXNA.DBF";
  f.XSCRAP = drive + "~SCRAP.TMP";
  f.XSCRAP2 = drive + "~SCRAP2.TMP";
  f.XSPOOL1 = drive + "REPORT1.PRN";
  f.XSPOOL2 = drive + "REPORT2.PRN";
  f.XSPOOL3 = drive + "REPORT3.PRN";
  return f;
}

}  // namespace talvo
