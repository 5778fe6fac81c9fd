// Station suffix, prefix roots and prefix-list splitting: the rules that need no table.
#include <gtest/gtest.h>

#include <map>

#include "reference/csv_file.h"
#include "reference/prefix_model.h"
#include "rules/callsign.h"

namespace talvo {
namespace {

// The cases fix the rule. A slash counts before digits: KH6/W1AW gives W1A, the first three
// characters after it. The result is cut to three characters and surrounding spaces are ignored. A
// call with no digit or slash is taken whole, and nothing after a final slash gives "".
TEST(RulesSuffix, AfterTheLastDigitOrSlash) {
  struct Case {
    const char* call;
    const char* suffix;
  };
  const Case cases[] = {
      {"WD3XYZ", "XYZ"}, {"W1AW", "AW"},      {"W1AW/P", "P"},     {"KH6/W1AW", "W1A"},
      {"DL/W1AW/P", "P"}, {"UA3ABCD", "ABC"}, {"G3A", "A"},        {"HAM", "HAM"},
      {"ABCDEF", "ABC"},  {" W1AW ", "AW"},   {"W1AW/ P ", "P"},   {"W1AW/", ""},
      {"3D2", ""},        {"", ""},           {"/", ""},           {"4U1ITU", "ITU"},
      {"KC4AAA", "AAA"},  {"W1AW/7", "7"}};
  for (const auto& c : cases) EXPECT_EQ(SUFFIX(c.call), c.suffix) << "'" << c.call << "'";
}

// A country look-up for the equal-halves comparison: the longest known prefix of the call.
std::string fakeLookup(std::string_view call) {
  // Some entries share a start (K and KH6), so the longer-match rule below is exercised.
  static const char* const kKnown[] = {"KH6", "K", "W", "DL", "F", "G", "VE", "JA", "ZL", "VP2E"};
  std::string best = "?";
  // For KH6AB, both K and KH6 match; KH6 wins as the longer. A call matching nothing keeps "?".
  for (const char* p : kKnown)
    if (call.starts_with(p) && (best == "?" || std::string_view(p).size() > best.size()))
      best = p;
  return best;
}

// Roots come back padded with spaces to six characters. A digit after the slash replaces the
// call's own digit (VE3ABC/7 gives VE7ABC). P, M and A leave the call alone, MM and MMX give "*",
// and letters after some island calls become a slash form such as ZL/C.
TEST(RulesPfxRoot, PortableCalls) {
  struct Case {
    const char* call;
    const char* root;
  };
  const Case cases[] = {
      {"W1AW/4", "K4    "},     {"AA1AA/3", "K3    "},   {"AL7AB/1", "K1    "},
      {"AM1AB/1", "AM1AB "},    {"VE3ABC/7", "VE7ABC"},  {"G3ABC/5", "G5ABC "},
      {"G3ABC/P", "G3ABC "},    {"G3ABC/M", "G3ABC "},   {"G3ABC/A", "G3ABC "},
      {"OH2BH/X", "X     "},    {"KH6/W1AW", "KH6   "},  {"W1AW/KH6", "KH6   "},
      {"DL/W1AW/P", "DL    "},  {"W1AW/MM", "*     "},   {"W1AW/MMX", "*     "},
      {"W1AW/QRP", "W1AW  "},   {"W1AW/VP2E", "VP2E  "}, {"ZL1ABC/C", "ZL/C  "},
      {"ZM1ABC/A", "ZL/A  "},   {"ZL1ABC/K", "ZL/K  "},  {"VK2ABC/LH", "VK9L  "},
      {"AC4AB/BR", "AC/BR "},   {"AC4AB/GR", "AC/GR "},  {"FR5ZU/E", "FR/E  "},
      {"FR5ZU/G", "FR/G  "},    {"FR5ZU/P", "FR5ZU "},   {"J28AB/A", "J2/A  "},
      {"KP4AM/D", "KP4/D "},    {"SV2ASP/A", "SV/A  "},  {"VQ9AB/D", "VQ9   "},
      {"LU1ABC/Z", "LU/ZB "},   {"W1AW/", "      "},     {"/", "      "},
      {"KH6AB/7", "K7    "},    {"4X4AB/5", "4X5AB "},
      // a two-character location after a longer call is taken as written, even AM or MP
      {"VE3ABC/MP", "M/    "},  {"W1AW/AM", "AM    "},
      // equal halves: the half with the longer known prefix wins, ties go to the second
      {"JA1AB/KH6AB", "KH6AB "}, {"KH6AB/JA1AB", "KH6AB "}, {"KH6/DL1", "KH6   "},
      {"F6AB/G3AB", "G3AB  "},   {"W1A/AMP", "W1A   "},    {"W1AW/A", "W1AW  "},
      {"F6AB/DL1", "DL1   "},    {"DL1/F6AB", "DL1   "}};
  // fakeLookup is the country look-up that the equal-halves cases compare, so their expected roots
  // follow its prefix list.
  for (const auto& c : cases) EXPECT_EQ(PFXROOT(c.call, fakeLookup), c.root) << c.call;
}

// Soviet calls are rewritten to a U-prefix form (RA3ABC gives UA3ABC, U5ABC gives UB5ABC). A root
// longer than six, such as ABCDEFGH, is returned whole rather than cut.
TEST(RulesPfxRoot, SovietAndIslandForms) {
  struct Case {
    const char* call;
    const char* root;
  };
  const Case cases[] = {
      {"RA3ABC", "UA3ABC"}, {"UW3ABC", "UA3ABC"}, {"UZ2ABC", "UK2ABC"}, {"U5ABC", "UB5ABC"},
      {"U8ABC", "UA8BC "},  {"EK6LD", "UL6D  "},  {"U1ABC", "UA1ABC"},  {"U2ABC", "UK2ABC"},
      {"U5OAB", "UO5OAB"},  {"U6FAB", "UF6FAB"},  {"U6GAB", "UG6GAB"},  {"U6LAB", "UA6LAB"},
      {"U7ABC", "UL7ABC"},  {"U8IAB", "UI8AB "},  {"UK5MAF", "UK5MAF"}, {"UK2FWA", "UK2FWA"},
      {"UV5ABC", "UV5ABC"}, {"UB5ABC", "UB5ABC"}, {"RB5ABC", "UB5ABC"}, {"UK6LAZ", "UA6LAZ"},
      {"UU2ABC", "UK2ABC"}, {"RZ9ABC", "UA9ABC"}, {"UA0ABC", "UA0ABC"}, {"U", "U     "},
      {"U8", "U8    "},     {"EX8MAA", "UM8A  "}, {"EW1AA", "EW1AA "}, {"EK", "U     "},
      {"MD5ABC", "M/5ABC"}, {"MP4BBW", "MP4BBW"}, {"M1A", "M1A   "},  {"FB8WG", "FB/W  "},
      {"FB8ZZ", "FB/Z  "},  {"FB8AB", "FB8AB "},  {"FT5XA", "FT/X  "},  {"FT4YA", "FT/Y  "},
      {"KA2AB", "KA2AB "},  {"KA2ABC", "K     "}, {"KA9AB", "K     "},  {"LU2ZAB", "LU/ZA "},
      {"LU1ZC", "LU/ZC "},  {"LU1ZY", "LU/ZY "},  {"LU1ZB", "LU/ZB "},  {"LU1Z", "LU/ZB "},
      {"4U1UN", "4U1UN "},  {"4U1ITU", "4U1ITU"}, {"4U1VIC", "4U1VIC"}, {"4U0UNX", "4U1UN "},
      {"W1AW", "W1AW  "},   {"  W1AW  ", "W1AW  "}, {"", "      "},    {"VK9NS", "VK9NS "},
      {"ABCDEFGH", "ABCDEFGH"}, {"R", "U     "}};
  for (const auto& c : cases) EXPECT_EQ(PFXROOT(c.call, fakeLookup), c.root) << c.call;
}

// The test checks only that each odd input returns, and returns a padded root at least six
// characters wide.
TEST(RulesPfxRoot, OddCharactersGiveARootNotACrash) {
  for (const char* call : {"///", "A//B", "W1AW//", "\x01\x7f/\xff", "E", "ES", "EKX", "M",
                           "MZ", "FB", "FT8", "KA", "LU", "4U", "U\xff", "?", "*", "a1b/c"})
    EXPECT_EQ(PFXROOT(call, fakeLookup).size() >= 6, true) << call;
}

// Each element is encoded as text. "*" marks oldForm, "!" marks IGNORESPOT, then comes Testpfx,
// and "<" follows an element with RANGE set. Empty elements and lone marks produce nothing, and
// prefixes are cut to six characters.
TEST(RulesSplitPrefixList, ElementsRangesAndMarks) {
  auto describe = [](std::string_view list) {
    std::string out;
    for (const auto& e : splitPrefixList(list)) {
      out += (out.empty() ? "" : " ") + std::string(e.oldForm ? "*" : "") +
             (e.IGNORESPOT ? "!" : "") + e.Testpfx + (e.RANGE ? "<" : "");
    }
    return out;
  };
  struct Case {
    const char* list;
    const char* elements;  // "<" marks the entry that closes a range
  };
  const Case cases[] = {
      {"W,K,N,AA-AL,*WX", "W K N AA AL< *WX"},
      {"VA-VG,VO,VX,VY,CF-CK,CY", "VA VG< VO VX VY CF CK< CY"},
      {"B,XS,3H-3U", "B XS 3H 3U<"},
      {"!4U1UN,4U", "!4U1UN 4U"},
      {"*ABCDEFGH", "*ABCDEF"},
      {"ABCDEFG", "ABCDEF"},
      {"K,,W", "K W"},
      {"K, ,W", "K W"},
      {"AA-,AL", "AA AL<"},        // the empty element leaves the range open
      {"AA--AL", "AA AL<"},
      {"-AL", "AL"},               // nothing opened the range
      {"AA-AF-AL", "AA AF AL<"},   // AF opens again, so it does not close
      {"K,*,W", "K W"},            // a lone mark adds nothing
      {"FR/E,LU/ZA", "FR/E LU/ZA"},
      {"", ""},
      {" K", " K"},                // taken exactly as written
      {"K,", "K"},
      {"AA-", "AA"}};
  // Each list must encode to exactly the expected text, spaces included, so an extra, missing or
  // reordered element fails.
  for (const auto& c : cases) EXPECT_EQ(describe(c.list), c.elements) << "'" << c.list << "'";
}

}  // namespace
}  // namespace talvo

namespace talvo {
namespace {

// The shipped root and the independent model of the reference tests, over the callsign list
// and every portable combination of a few calls: two readings of one rule text.
TEST(RulesPfxRoot, AgreesWithTheIndependentModel) {
  // The model builds its own prefix entries from the reference countries. modelLookup returns only
  // the prefix the model finds for a call.
  const auto entries = testing::buildEntries(testing::referenceModelCountries());
  testing::ModelFind modelLookup = [&](std::string_view c) {
    return testing::modelFind(entries, c).prefix;
  };
  // Both the shipped PFXROOT and modelRoot use this same look-up, so any difference comes from the
  // root rules alone.
  PrefixLookup lookup = [&](std::string_view c) { return modelLookup(c); };

  std::vector<std::string> calls;
  for (const auto& r :
       testing::readCsv(std::string(TALVO_SOURCE_DIR) + "/tests/rules/callsign_cases.csv").rows)
    calls.push_back(r["call"]);
  // The 27 halves are joined in every order, each also with itself, giving 729 portable calls
  // besides those in the CSV.
  const char* halves[] = {"W1AW", "KH6", "VE3ABC", "G3ABC", "FR5ZU", "ZL1AB", "LU1AB", "VK2AB",
                          "UA3ABC", "P", "MM", "7", "E", "LH", "QRP", "AMP", "AC4AB", "DL1A",
                          "J28AB", "KP4AM", "SV2AB", "VQ9AB", "ZM1AB", "D", "Z", "A", "BR"};
  for (const char* a : halves)
    for (const char* b : halves) calls.push_back(std::string(a) + "/" + b);
  // Both readings must give the same padded text for every call.
  for (const auto& call : calls) EXPECT_EQ(PFXROOT(call, lookup), testing::modelRoot(call, modelLookup)) << call;
}

}  // namespace
}  // namespace talvo
