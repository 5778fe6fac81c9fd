#include "data/file_names.h"

namespace talvo {

FileNames FileNames::derive(const std::string& DRIVE, const std::string& USERSUFFIX) {
  const std::string station = DRIVE + USERSUFFIX;
  FileNames f;
  f.MEMFILE = station + ".MEM";
  f.XQSORAW = DRIVE + "DXQ.DBF";
  f.XQSO = station + "QSO.DBF";
  f.XQSOPFX = station + "PFX.IND";
  f.XQSOCALL = station + "CALL.IND";
  f.XQSOZONE = station + "ZONE.IND";
  f.XQSOSPCL = station + "SPCL.IND";
  f.XQSODATE = station + "DATE.IND";
  f.XCTYRAW = DRIVE + "DXC.DBF";
  f.XCTY = station + "CTY.DBF";
  f.XCTYPFX = station + "CTY.IND";
  f.XOBLRAW = DRIVE + "DXO.DBF";
  f.XOBL = station + "OBL.DBF";
  f.XOBLI = station + "OBL.IND";
  f.XDXPXRAW = DRIVE + "DXPX.DBF";
  f.XDXPX = station + "DXPX.DBF";
  f.XDXPXI = station + "DXPX.IND";
  f.XTODAYRAW = DRIVE + "DXTODAY.DBF";
  f.XTODAY = station + "TDY.DBF";
  f.XCTQSO6 = DRIVE + "DXCT6.DBF";
  f.XCTQSO7 = DRIVE + "DXCT7.DBF";
  f.XNAQSO = DRIVE + "DXNA.DBF";
  f.XSCRAP = DRIVE + "~SCRAP.TMP";
  f.XSCRAP2 = DRIVE + "~SCRAP2.TMP";
  f.XSPOOL1 = DRIVE + "REPORT1.PRN";
  f.XSPOOL2 = DRIVE + "REPORT2.PRN";
  f.XSPOOL3 = DRIVE + "REPORT3.PRN";
  return f;
}

}  // namespace talvo
