/*
 * Maps the four-character stored Mode texts to their award group, sideband flag and ADIF
 * MODE/SUBMODE, and maps ADIF names back to stored texts. A look-up by stored text uses a sorted
 * copy of kModes. Each row of that copy is keyed by its text packed into a 32-bit number; the copy
 * is built once on first use and then binary-searched. Going from ADIF to a stored text walks
 * kAdifModes to check the MODE and its comma-separated submodes, then picks the exact row for the
 * pair, or else the MODE's own row. A text with no row is given the nearest ADIF MODE by name
 * prefixes, falling back to RTTY.
 */
#include "rules/mode_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "store/value.h"

namespace talvo {
namespace {

// Short aliases so each table row stays on one line.
constexpr ModeGroup kPh = ModeGroup::kPhone, kCw = ModeGroup::kCw, kDg = ModeGroup::kDigital,
                    kNo = ModeGroup::kNone;

// The stored texts. A row is: stored text, ADIF MODE, ADIF SUBMODE, award group, sideband,
// exact. Each ADIF pair that has a row of its own reads back as that row's text; a submode
// without one reads as its MODE's row.
constexpr ModeEntry kModes[] = {
    // The spec's own modes, and the image modes, which the spec counts for Mixed only.
    {"SSB", "SSB", "", kPh, true, true},
    {"CW", "CW", "", kCw, false, true},
    {"RTTY", "RTTY", "", kDg, false, true},
    {"AM", "AM", "", kPh, false, true},
    {"FM", "FM", "", kPh, false, true},
    {"SSTV", "SSTV", "", kNo, false, true},
    {"FAX", "FAX", "", kNo, false, true},
    {"ATV", "ATV", "", kNo, false, true},
    // Texts an older log holds. The sidebands read back as SSB, the mode they are; DATA (a
    // contest log's digital contact) names no mode of ADIF's and travels as the nearest.
    {"USB", "SSB", "USB", kPh, true, false},
    {"LSB", "SSB", "LSB", kPh, true, false},
    {"AMTO", "TOR", "AMTORFEC", kDg, false, true},
    {"PAC2", "PAC", "PAC2", kDg, false, true},
    {"PSK3", "PSK", "PSK31", kDg, false, true},
    {"ASCI", "RTTY", "ASCI", kDg, false, true},
    {"C4FM", "DIGITALVOICE", "C4FM", kPh, false, true},
    {"DSTA", "DIGITALVOICE", "DSTAR", kPh, false, true},
    {"DATA", "RTTY", "", kDg, false, false},
    // The digital voice modes and PCW.
    {"DV", "DIGITALVOICE", "", kPh, false, true},
    {"DMR", "DIGITALVOICE", "DMR", kPh, false, true},
    {"FDV", "DIGITALVOICE", "FREEDV", kPh, false, true},
    {"M17", "DIGITALVOICE", "M17", kPh, false, true},
    {"PCW", "CW", "PCW", kCw, false, true},
    // Today's digital modes: every MODE of the list, and the submodes in use that fit.
    {"FT8", "FT8", "", kDg, false, true},
    {"FT4", "MFSK", "FT4", kDg, false, true},
    {"JS8", "MFSK", "JS8", kDg, false, true},
    {"FST4", "MFSK", "FST4", kDg, false, true},
    {"Q65", "MFSK", "Q65", kDg, false, true},
    {"JTMS", "MFSK", "JTMS", kDg, false, true},
    {"MFSK", "MFSK", "", kDg, false, true},
    {"JT65", "JT65", "", kDg, false, true},
    {"JT9", "JT9", "", kDg, false, true},
    {"JT9A", "JT9", "JT9A", kDg, false, true},
    {"JT9B", "JT9", "JT9B", kDg, false, true},
    {"JT9C", "JT9", "JT9C", kDg, false, true},
    {"JT9D", "JT9", "JT9D", kDg, false, true},
    {"JT9E", "JT9", "JT9E", kDg, false, true},
    {"JT9F", "JT9", "JT9F", kDg, false, true},
    {"JT9G", "JT9", "JT9G", kDg, false, true},
    {"JT9H", "JT9", "JT9H", kDg, false, true},
    {"JT4", "JT4", "", kDg, false, true},
    {"JT4A", "JT4", "JT4A", kDg, false, true},
    {"JT4B", "JT4", "JT4B", kDg, false, true},
    {"JT4C", "JT4", "JT4C", kDg, false, true},
    {"JT4D", "JT4", "JT4D", kDg, false, true},
    {"JT4E", "JT4", "JT4E", kDg, false, true},
    {"JT4F", "JT4", "JT4F", kDg, false, true},
    {"JT4G", "JT4", "JT4G", kDg, false, true},
    {"JT6M", "JT6M", "", kDg, false, true},
    {"JT44", "JT44", "", kDg, false, true},
    {"WSPR", "WSPR", "", kDg, false, true},
    {"MSK", "MSK144", "", kDg, false, true},
    {"ISCA", "ISCAT", "", kDg, false, true},
    {"FSK4", "FSK441", "", kDg, false, true},
    {"QRA", "QRA64", "", kDg, false, true},
    {"PSK", "PSK", "", kDg, false, true},
    {"PSK6", "PSK", "PSK63", kDg, false, true},
    {"PS2K", "PSK2K", "", kDg, false, true},
    {"OLIV", "OLIVIA", "", kDg, false, true},
    {"CONT", "CONTESTI", "", kDg, false, true},
    {"VARA", "DYNAMIC", "VARA HF", kDg, false, true},
    {"VASA", "DYNAMIC", "VARA SATELLITE", kDg, false, true},
    {"VF12", "DYNAMIC", "VARA FM 1200", kDg, false, true},
    {"VF96", "DYNAMIC", "VARA FM 9600", kDg, false, true},
    {"DYNA", "DYNAMIC", "", kDg, false, true},
    {"ARDO", "ARDOP", "", kDg, false, true},
    {"WINM", "WINMOR", "", kDg, false, true},
    {"PKT", "PKT", "", kDg, false, true},
    {"PAC", "PAC", "", kDg, false, true},
    {"PAC3", "PAC", "PAC3", kDg, false, true},
    {"PAC4", "PAC", "PAC4", kDg, false, true},
    {"PAX", "PAX", "", kDg, false, true},
    {"PAX2", "PAX", "PAX2", kDg, false, true},
    {"TOR", "TOR", "", kDg, false, true},
    {"GTOR", "TOR", "GTOR", kDg, false, true},
    {"CLO", "CLO", "", kDg, false, true},
    {"MT63", "MT63", "", kDg, false, true},
    {"THOR", "THOR", "", kDg, false, true},
    {"THRB", "THRB", "", kDg, false, true},
    {"DOMI", "DOMINO", "", kDg, false, true},
    {"DOM4", "DOMINO", "DOM4", kDg, false, true},
    {"DOM5", "DOMINO", "DOM5", kDg, false, true},
    {"DOM8", "DOMINO", "DOM8", kDg, false, true},
    {"HELL", "HELL", "", kDg, false, true},
    {"HFSK", "HELL", "HFSK", kDg, false, true},
    {"CHIP", "CHIP", "", kDg, false, true},
    {"OPER", "OPERA", "", kDg, false, true},
    {"ROS", "ROS", "", kDg, false, true},
    {"RTYM", "RTTYM", "", kDg, false, true},
    {"FSK", "FSK", "", kDg, false, true},
    {"MTON", "MTONE", "", kDg, false, true},
    {"Q15", "Q15", "", kDg, false, true},
    {"T10", "T10", "", kDg, false, true},
    {"V4", "V4", "", kDg, false, true},
    {"VOI", "VOI", "", kDg, false, true},
};

// ADIF 3.1.5: each MODE with its submodes, comma-separated.
struct AdifModeList {
  // The ADIF MODE name in upper case, compared exactly by adifModeNamed.
  const char* adifMode;
  // Submodes separated by commas only, with no blank after a comma, because some names hold blanks
  // ("VARA HF"). An empty string means the mode has no submodes.
  const char* submodes;
};
// Order matters: parentOf and nearestAdifMode return the first mode that matches in this list.
constexpr AdifModeList kAdifModes[] = {
    {"AM", ""},
    {"ARDOP", ""},
    {"ATV", ""},
    {"CHIP", "CHIP64,CHIP128"},
    {"CLO", ""},
    {"CONTESTI", ""},
    {"CW", "PCW"},
    {"DIGITALVOICE", "C4FM,DMR,DSTAR,FREEDV,M17"},
    {"DOMINO", "DOM-M,DOM4,DOM5,DOM8,DOM11,DOM16,DOM22,DOM44,DOM88,DOMINOEX,DOMINOF"},
    {"DYNAMIC", "VARA HF,VARA SATELLITE,VARA FM 1200,VARA FM 9600"},
    {"FAX", ""},
    {"FM", ""},
    {"FSK", "SCAMP_FAST,SCAMP_SLOW,SCAMP_VSLOW"},
    {"FSK441", ""},
    {"FT8", ""},
    {"HELL", "FMHELL,FSKH105,FSKH245,FSKHELL,HELL80,HELLX5,HELLX9,HFSK,PSKHELL,SLOWHELL"},
    {"ISCAT", "ISCAT-A,ISCAT-B"},
    {"JT4", "JT4A,JT4B,JT4C,JT4D,JT4E,JT4F,JT4G"},
    {"JT6M", ""},
    {"JT9", "JT9-1,JT9-2,JT9-5,JT9-10,JT9-30,JT9A,JT9B,JT9C,JT9D,JT9E,JT9E FAST,JT9F,JT9F FAST,JT9G,JT9G FAST,"
            "JT9H,JT9H FAST"},
    {"JT44", ""},
    {"JT65", "JT65A,JT65B,JT65B2,JT65C,JT65C2"},
    {"MFSK", "FSQCALL,FST4,FST4W,FT4,JS8,JTMS,MFSK4,MFSK8,MFSK11,MFSK16,MFSK22,MFSK31,MFSK32,MFSK64,MFSK64L,"
             "MFSK128,MFSK128L,Q65"},
    {"MSK144", ""},
    {"MTONE", "SCAMP_OO,SCAMP_OO_SLW"},
    {"MT63", ""},
    {"OLIVIA", "OLIVIA 4/125,OLIVIA 4/250,OLIVIA 8/250,OLIVIA 8/500,OLIVIA 16/500,OLIVIA 16/1000,OLIVIA 32/1000"},
    {"OPERA", "OPERA-BEACON,OPERA-QSO"},
    {"PAC", "PAC2,PAC3,PAC4"},
    {"PAX", "PAX2"},
    {"PKT", ""},
    {"PSK", "8PSK125,8PSK125F,8PSK125FL,8PSK250,8PSK250F,8PSK250FL,8PSK500,8PSK500F,8PSK1000,8PSK1000F,"
            "8PSK1200F,FSK31,PSK10,PSK31,PSK63,PSK63F,PSK63RC4,PSK63RC5,PSK63RC10,PSK63RC20,PSK63RC32,"
            "PSK125,PSK125C12,PSK125R,PSK125RC10,PSK125RC12,PSK125RC16,PSK125RC4,PSK125RC5,PSK250,"
            "PSK250C6,PSK250R,PSK250RC2,PSK250RC3,PSK250RC5,PSK250RC6,PSK250RC7,PSK500,PSK500C2,PSK500C4,"
            "PSK500R,PSK500RC2,PSK500RC3,PSK500RC4,PSK800C2,PSK800RC2,PSK1000,PSK1000C2,PSK1000R,"
            "PSK1000RC2,PSKAM10,PSKAM31,PSKAM50,PSKFEC31,QPSK31,QPSK63,QPSK125,QPSK250,QPSK500,SIM31"},
    {"PSK2K", ""},
    {"Q15", ""},
    {"QRA64", "QRA64A,QRA64B,QRA64C,QRA64D,QRA64E"},
    {"ROS", "ROS-EME,ROS-HF,ROS-MF"},
    {"RTTY", "ASCI"},
    {"RTTYM", ""},
    {"SSB", "LSB,USB"},
    {"SSTV", ""},
    {"T10", ""},
    {"THOR", "THOR-M,THOR4,THOR5,THOR8,THOR11,THOR16,THOR22,THOR25X4,THOR50X1,THOR50X2,THOR100"},
    {"THRB", "THRBX,THRBX1,THRBX2,THRBX4,THROB1,THROB2,THROB4"},
    {"TOR", "AMTORFEC,GTOR,NAVTEX,SITORB"},
    {"V4", ""},
    {"VOI", ""},
    {"WINMOR", ""},
    {"WSPR", ""},
};

// A stored text (up to four characters, trailing blanks dropped) packed into one number.
constexpr std::uint32_t packed(std::string_view text) {
  // Each character fills one byte from the top, and missing characters become blanks. So "CW"
  // packs like "CW  ", and comparing two keys as numbers orders them as their blank-padded texts
  // compare byte by byte.
  std::uint32_t key = 0;
  // Only the first four characters are read, so a longer text would collide with its
  // four-character start; modeEntry rejects such texts before packing.
  for (std::size_t i = 0; i < 4; ++i) key = key << 8 | static_cast<unsigned char>(i < text.size() ? text[i] : ' ');
  return key;
}

struct KeyedEntry {
  std::uint32_t key;
  const ModeEntry* entry;
};

const std::vector<KeyedEntry>& keyedEntries() {
  // Built on the first call only. The entry pointers point into kModes, which has static storage,
  // so they stay valid for the whole run.
  static const std::vector<KeyedEntry> keyed = [] {
    std::vector<KeyedEntry> v;
    for (const ModeEntry& e : kModes) v.push_back({packed(e.stored), &e});
    // Sorting by key puts the rows in the order std::lower_bound in modeEntry needs.
    std::sort(v.begin(), v.end(), [](const KeyedEntry& a, const KeyedEntry& b) { return a.key < b.key; });
    return v;
  }();
  return keyed;
}

// Calls f(submode) for each submode of an ADIF mode list; stops when f returns true.
template <class F>
bool anySubmode(const AdifModeList& m, F&& f) {
  // The string is split at each comma. An empty list never calls f, and "LSB,USB" calls f("LSB")
  // and then f("USB").
  std::string_view rest = m.submodes;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // When there is no comma left, substr(0, npos) passes the whole remainder as the last submode.
    if (f(rest.substr(0, comma))) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

const AdifModeList* adifModeNamed(std::string_view mode) {
  // The name must already be trimmed and in upper case; the compare is exact.
  for (const AdifModeList& m : kAdifModes)
    if (mode == m.adifMode) return &m;
  return nullptr;
}

bool hasSubmode(const AdifModeList& m, std::string_view submode) {
  return anySubmode(m, [&](std::string_view s) { return s == submode; });
}

// The mode whose submode `name` is.
const AdifModeList* parentOf(std::string_view name) {
  // Used for older files whose MODE is now a submode: "PSK31" finds the PSK list.
  for (const AdifModeList& m : kAdifModes)
    if (hasSubmode(m, name)) return &m;
  return nullptr;
}

const ModeEntry* entryFor(std::string_view mode, std::string_view submode) {
  // Only rows marked exact match. USB, LSB and DATA are never returned here, so SSB with submode
  // USB falls back to the plain SSB row.
  for (const ModeEntry& e : kModes)
    if (e.exact && mode == e.adifMode && submode == e.adifSubmode) return &e;
  return nullptr;
}

// The nearest ADIF MODE of a text that names none: one of whose names (the MODE's or a
// submode's) begins with the text, else the longest MODE the text begins with, else RTTY,
// the mode of the digital category.
std::string nearestAdifMode(std::string_view text) {
  const std::string t = store::upperCase(store::trim(text));
  // A single character is not matched by prefix, since it would pick whichever listed name first
  // begins with that letter.
  if (t.size() >= 2) {
    for (const AdifModeList& m : kAdifModes) {
      // True when the name starts with the whole text t. A name shorter than t cannot match,
      // because substr then returns the entire shorter name.
      const auto begins = [&](std::string_view name) { return name.substr(0, t.size()) == t; };
      if (begins(m.adifMode) || anySubmode(m, begins)) return m.adifMode;
    }
  }
  std::string_view best;
  for (const AdifModeList& m : kAdifModes) {
    const std::string_view name = m.adifMode;
    // This keeps the longest MODE name the text starts with. "SSBX" matches no name by prefix in
    // the first pass, then takes "SSB" here.
    if (name.size() > best.size() && std::string_view(t).substr(0, name.size()) == name) best = name;
  }
  // An empty or unmatched text, such as a single letter no MODE name starts, ends up as RTTY.
  return best.empty() ? "RTTY" : std::string(best);
}

}  // namespace

// All rows in table order, not the sorted order of the look-up copy.
std::span<const ModeEntry> modeTable() { return kModes; }

const ModeEntry* modeEntry(std::string_view stored) {
  // Only trailing blanks are dropped here; a leading blank makes the text unknown.
  stored = store::trimRight(stored);
  // An empty text or one longer than four characters has no row. Without this check "OLIVIA" would
  // pack like "OLIV" and match that row.
  if (stored.empty() || stored.size() > 4) return nullptr;
  const std::vector<KeyedEntry>& keyed = keyedEntries();
  const std::uint32_t key = packed(stored);
  // A heterogeneous compare: entries on one side and a bare key on the other. The result stands on
  // the first entry whose key is not below the one sought.
  auto it = std::lower_bound(keyed.begin(), keyed.end(), key,
                             [](const KeyedEntry& e, std::uint32_t k) { return e.key < k; });
  return it != keyed.end() && it->key == key ? it->entry : nullptr;
}

bool isKnownMode(std::string_view stored) { return modeEntry(stored) != nullptr; }

// An unknown text gets kNone, the same group as the image modes, so both count for Mixed only.
ModeGroup modeGroup(std::string_view stored) {
  const ModeEntry* e = modeEntry(stored);
  return e ? e->group : ModeGroup::kNone;
}

bool isSidebandMode(std::string_view stored) {
  const ModeEntry* e = modeEntry(stored);
  return e && e->sideband;
}

std::string MODECLASS(std::string_view mode) {
  const ModeEntry* e = modeEntry(mode);
  // The sideband test comes first. AM and FM are phone but not sideband, so they fall through and
  // come back as given.
  if (e && e->sideband) return "SSB ";
  // Both CW and PCW give "CW  ", padded to the four-character field.
  if (e && e->group == ModeGroup::kCw) return "CW  ";
  if (e && e->group == ModeGroup::kDigital) return "RTTY";
  // Unknown texts and the image modes come back unchanged, with no padding added.
  return std::string(mode);
}

AdifModeName adifModeOf(std::string_view stored) {
  // Blanks are trimmed from both ends before the look-up; the row's ADIF pair and exact flag are
  // returned as stored.
  if (const ModeEntry* e = modeEntry(store::trim(stored))) return {e->adifMode, e->adifSubmode, e->exact};
  // A text with no row is marked not exact, and its submode is always empty.
  return {nearestAdifMode(stored), "", false};
}

std::optional<std::string> storedModeOf(std::string_view fileMode, std::string_view submode) {
  // Both names are trimmed and upper-cased here, because the table look-ups compare exactly.
  const std::string mode = store::upperCase(store::trim(fileMode));
  const std::string sub = store::upperCase(store::trim(submode));
  const AdifModeList* list = adifModeNamed(mode);
  if (!list) {
    // An older file's MODE that is now a submode: that submode of its mode.
    const AdifModeList* parent = mode.empty() ? nullptr : parentOf(mode);
    if (!parent) return std::nullopt;
    // The recursion passes the old MODE as the submode and drops any submode the file gave. For
    // example, "PSK31" becomes ("PSK", "PSK31"), which is "PSK3". It ends after one step, because
    // parent->adifMode is on the list.
    return storedModeOf(parent->adifMode, mode);
  }
  // The submode must be one of this MODE's own submodes. ("SSB", "FT4") ignores FT4 and gives
  // "SSB", and ("OLIVIA", "OLIVIA 8/250") has no exact row, so it gives "OLIV".
  if (!sub.empty() && hasSubmode(*list, sub))
    if (const ModeEntry* e = entryFor(list->adifMode, sub)) return std::string(e->stored);
  if (const ModeEntry* e = entryFor(list->adifMode, "")) return std::string(e->stored);
  return std::nullopt;  // every MODE of the list has a row: not reached
}

std::optional<std::string> storedModeOfName(std::string_view name) { return storedModeOf(name, ""); }

bool isAdifMode(std::string_view mode, std::string_view submode) {
  // Unlike storedModeOf, nothing is trimmed or upper-cased here, so lower-case names are not
  // found. An empty submode accepts any listed MODE.
  const AdifModeList* list = adifModeNamed(mode);
  return list && (submode.empty() || hasSubmode(*list, submode));
}

}  // namespace talvo
