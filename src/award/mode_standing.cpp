/*
 * Keeps a group's worked and confirmed flags overall and per mode group, filled either one contact
 * at a time or from a GroupSummary. It renders them as the PCR text and sums them across groups in
 * ModeTotals.
 */
#include "award/mode_standing.h"

#include "rules/mode_table.h"

namespace talvo {

std::string ModeStanding::modeText() const {
  auto letter = [](bool worked, bool confirmed, char c) {
    // Example: phone confirmed, CW worked only and RTTY not worked give "Pc ".
    return !worked ? ' ' : confirmed ? c : static_cast<char>(c - 'A' + 'a');
  };
  return {letter(WKDF, CFMF, 'P'), letter(WKDCW, CFMCW, 'C'), letter(WKDRY, CFMRY, 'R')};
}

void ModeStanding::takeFlags(const GroupSummary& p) {
  WKD = p.worked != 0;
  CFM = p.confirmed != 0;
  // Bits 0, 1 and 2 follow the AwardMode values kPhoneMode, kCwMode and kRttyMode.
  WKDF = p.modesWorked & 1, WKDCW = p.modesWorked & 2, WKDRY = p.modesWorked & 4;
  CFMF = p.modesConfirmed & 1, CFMCW = p.modesConfirmed & 2, CFMRY = p.modesConfirmed & 4;
}

AwardMode awardMode(std::string_view mode) {
  switch (modeGroup(mode)) {
    case ModeGroup::kPhone: return kPhoneMode;
    case ModeGroup::kCw: return kCwMode;
    case ModeGroup::kDigital: return kRttyMode;
    case ModeGroup::kNone: break;
  }
  return kNoMode;
}

void ModeStanding::addContact(AwardMode mode, bool confirmed) {
  // A contact with kNoMode still sets WKD and, when confirmed, CFM, but no mode flag.
  WKD = true;
  if (mode == kPhoneMode) WKDF = true;
  if (mode == kCwMode) WKDCW = true;
  if (mode == kRttyMode) WKDRY = true;
  if (!confirmed) return;
  CFM = true;
  if (mode == kPhoneMode) CFMF = true;
  if (mode == kCwMode) CFMCW = true;
  if (mode == kRttyMode) CFMRY = true;
}

bool ModeStanding::neededIn(AwardMode mode) const {
  if (mode == kPhoneMode) return WKDF && !CFMF;
  if (mode == kCwMode) return WKDCW && !CFMCW;
  if (mode == kRttyMode) return WKDRY && !CFMRY;
  // kNoMode is never reported as needed.
  return false;
}

void ModeTotals::add(const ModeStanding& s) {
  // The confirmed flag counts only when its worked flag is set; the bool adds as 0 or 1.
  if (s.WKD) WKDTOT++, CFMTOT += s.CFM;
  if (s.WKDF) WKDTOTF++, CFMTOTF += s.CFMF;
  if (s.WKDCW) WKDTOTCW++, CFMTOTCW += s.CFMCW;
  if (s.WKDRY) WKDTOTRY++, CFMTOTRY += s.CFMRY;
}

}  // namespace talvo
