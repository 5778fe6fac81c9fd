// The modes a contact may be logged in, as the four-character Mode field stores them, and the
// one mapping between a stored mode and ADIF's MODE and SUBMODE (ADIF 3.1.5 enumerations).
//
// Every mode of ADIF's list has a stored text of at most four characters: its own name where
// that fits ("FT8", "JT65", "FT4" of MFSK, "C4FM" of DIGITALVOICE), otherwise a short form
// ("OLIV" OLIVIA, "VARA" DYNAMIC/VARA HF, "PSK3" PSK/PSK31, "AMTO" TOR/AMTORFEC, "DSTA"
// DIGITALVOICE/DSTAR: the last two are what a longer text cut to the field always left).
// The whole table is in mode_table.cpp, one row a stored text; docs/decisions.md points here.
//
// Award groups. The spec's own modes keep theirs: SSB, AM and FM are phone, CW is CW, RTTY is
// RTTY, any other text counts for Mixed only. Of ADIF's modes, the sidebands (USB, LSB) and
// the digital voice modes are phone, PCW is CW, the image modes (SSTV, FAX, ATV) count for
// Mixed only, and every other mode is a digital mode: today's awards count those where ours
// have their RTTY category, so they count there.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talvo {

// The award group of a mode; kDigital is the RTTY category.
enum class ModeGroup : signed char { kNone = -1, kPhone = 0, kCw = 1, kDigital = 2 };

struct ModeEntry {
  const char* stored;   // the Mode field's text without its trailing blanks
  const char* adifMode;     // ADIF MODE
  const char* adifSubmode;  // ADIF SUBMODE, "" for none
  ModeGroup group;
  bool sideband;        // SSB or one of its sidebands: the SSB categories of WAZ
  bool exact;           // the ADIF pair reads back as this text; false: the nearest ADIF mode
};

// All stored texts the system knows, in the order of the table.
std::span<const ModeEntry> modeTable();

// The entry of a stored mode (trailing blanks ignored, exact otherwise), or nullptr for a text
// of no known mode. Fast enough for a read of the whole log.
const ModeEntry* modeEntry(std::string_view stored);

// A known mode: the QSO form takes it without "Ineligible for Mode awards!".
bool isKnownMode(std::string_view stored);

// The award group of a stored mode (kNone for a text of no known mode).
ModeGroup modeGroup(std::string_view stored);

// SSB, USB or LSB: the WAZ SSB categories.
bool isSidebandMode(std::string_view stored);

// The text a mode's award group stands under in keys and filters: "SSB " for the sidebands,
// "CW  " for CW, "RTTY" for every digital mode, and any other mode as it is. The spec's own
// modes give themselves, so a key built on it orders their contacts as one on Mode does.
std::string MODECLASS(std::string_view mode);

// ADIF's name of a stored mode. exact is false when the stored text has none of its own: the
// nearest ADIF MODE is given instead (an ADIF name the text begins or that begins with it,
// else RTTY), and the exact text must travel beside it.
struct AdifModeName {
  std::string adifMode, adifSubmode;
  bool exact = false;
};
AdifModeName adifModeOf(std::string_view stored);

// The stored text for an ADIF MODE and SUBMODE, in any letter case, as a file gives them.
// Older files' MODE values that ADIF now lists as submodes (PSK31, JT65A, AMTORFEC, C4FM,
// USB ...) are read as the submode of their mode. A submode with no text of its own gives its
// MODE's ("OLIVIA 8/250" is "OLIV"); SSB with a sideband is "SSB", the spec's mode. nullopt for
// a MODE on neither list.
std::optional<std::string> storedModeOf(std::string_view mode, std::string_view submode);

// The stored text for one ADIF name, a MODE or a SUBMODE ("FT8", "FT4", "PSK31", "VARA HF"),
// for callers that have one name only (a radio's data mode, a decoder's mode).
std::optional<std::string> storedModeOfName(std::string_view name);

// Whether MODE is on ADIF's mode list and SUBMODE ("" for none) one of its submodes.
bool isAdifMode(std::string_view mode, std::string_view submode = "");

}  // namespace talvo
