/*
 * Derives the short texts that callsigns are filed and looked up by. SUFFIX cuts the station
 * suffix. PFXROOT takes the location half of a portable call through rootOfPortableCall, turns a
 * leading R into U, and passes the root to rewrittenRoot, which sends U calls on to
 * canonicalSovietRoot. On a tie between the halves, rootOfPortableCall asks the caller's look-up
 * which half to keep. splitPrefixList works alone and turns a comma list with ranges and marks
 * into elements.
 */
#include "rules/callsign.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "store/value.h"

namespace talvo {
namespace {

// The cast is needed because passing a negative char to std::isdigit is undefined.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool begins(std::string_view text, std::string_view start) { return text.starts_with(start); }
// Returns false for '\0', so a character that at() reports missing never counts as a member of a
// set.
bool oneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

// Character n (counted from 1), or '\0' past the end: rules that test a character the call
// does not have simply do not apply.
char at(std::string_view text, size_t n) { return n >= 1 && n <= text.size() ? text[n - 1] : '\0'; }

using store::padded;

// Portable call, the half after the "/" one character long.
std::string rootForOneCharacterAfter(const std::string& before, const std::string& after) {
  // This is called only with a one-character `after` and a longer `before`, so both after[0] and
  // before[0] exist.
  const char a = after[0];
  if (begins(before, "FR") && oneOf(a, "EGJT")) return "FR/" + after;
  if (begins(before, "J2") && a == 'A') return "J2/A";
  if (begins(before, "KP4") && a == 'D') return "KP4/D";
  if (begins(before, "LU") && a == 'Z') return "LU/Z";
  if (begins(before, "SV") && a == 'A') return "SV/A";
  if (begins(before, "VQ9") && a == 'D') return "VQ9";
  if ((begins(before, "ZL") || begins(before, "ZM")) && oneOf(a, "ACK")) return "ZL/" + after;
  // A digit names a call area. Calls starting K, N or W, or AA to AL, become K plus the digit
  // (W1AW/4 gives K4). Other calls get their own area digit replaced.
  if (isDigit(a)) {
    std::string_view firstTwo = std::string_view(before).substr(0, 2);
    if (oneOf(before[0], "KNW") || (firstTwo >= "AA" && firstTwo <= "AL")) return "K" + after;
    std::string moved = before;
    if (isDigit(at(before, 3))) moved[2] = a;  // VE3ABC/7 is VE7ABC
    else if (isDigit(at(before, 2))) moved[1] = a;  // G3ABC/5 is G5ABC
    // When neither the second nor the third character is a digit, `before` comes back unchanged.
    return moved;
  }
  if (oneOf(a, "AMP")) return before;  // portable, mobile, aeronautical stay at home
  return after;
}

std::string rootOfPortableCall(const std::string& call, const PrefixLookup& lookup) {
  // PFXROOT calls this only for calls holding a '/', so `slash` is a real position.
  const size_t slash = call.find('/');
  std::string before(store::trimRight(std::string_view(call).substr(0, slash)));
  std::string after(store::trimRight(std::string_view(call).substr(slash + 1)));
  // With a second slash, only the text after it is kept. W1AW/KH6/P keeps P, which the
  // one-character rules then turn back into W1AW.
  if (size_t second = after.find('/'); second != std::string::npos)
    after = std::string(store::trimRight(std::string_view(after).substr(second + 1)));

  if (before.size() < after.size()) return before;  // KH6/W1AW
  if (before.size() > after.size()) {
    if (after.size() == 1) return rootForOneCharacterAfter(before, after);
    if (after.size() == 2) {
      if (after == "MM") return "*";
      if (begins(before, "AC") && (after == "BR" || after == "GR")) return "AC/" + after;
      if (begins(before, "VK") && after == "LH") return "VK9L";
      return after;
    }
    // Three or more characters: a leading MM gives the marker '*', a leading Q keeps the home
    // call, and anything else is the location.
    if (begins(after, "MM")) return "*";
    if (begins(after, "Q")) return before;  // W1AW/QRP
    return after;
  }
  static constexpr std::array<std::string_view, 6> kStayAtHome = {"A", "M", "P", "AM", "MP", "AMP"};
  if (std::find(kStayAtHome.begin(), kStayAtHome.end(), after) != kStayAtHome.end()) return before;
  // Equal halves: the one with the longer known prefix is the operating location.
  std::string forBefore(store::trimRight(lookup(before)));
  std::string forAfter(store::trimRight(lookup(after)));
  // When both look-ups give equally long prefixes, `after` wins.
  return forBefore.size() > forAfter.size() ? before : after;
}

// The Soviet call forms onto one form per republic: UW3ABC is UA3ABC, U5ABC is UB5ABC.
std::string canonicalSovietRoot(std::string root) {
  // The switch below tests this original second character, not the one the replacements have just
  // written.
  const char letter = at(root, 2);
  if (oneOf(letter, "KUVWXZ") && at(root, 3) != '2' && at(root, 3) != '5') root.replace(0, 2, "UA");
  // UW2ABC is skipped by the first rule because of its '2', and this rule makes it UK2ABC.
  if (at(root, 3) == '2' && oneOf(letter, "UVWXZ")) root.replace(0, 2, "UK");
  switch (letter) {
    // When the second character is a digit, a letter is inserted after the U: U3ABC gives UA3ABC,
    // U2ABC gives UK2ABC, U6FAB gives UF6FAB.
    case '1': case '3': case '4': case '9': case '0': root.insert(1, "A"); break;
    case '2': root.insert(1, "K"); break;
    case '5': root.insert(1, at(root, 3) == 'O' ? "O" : "B"); break;
    case '6': root.insert(1, at(root, 3) == 'F' ? "F" : at(root, 3) == 'G' ? "G" : "A"); break;
    case '7': root.insert(1, "L"); break;
    case '8':
      // U8ABC is UA8BC: the letter after the digit names the republic.
      if (root.size() >= 3) {
        char republic = root[2];
        root.erase(2, 1);
        root.insert(1, 1, republic);
      }
      break;
    default: break;
  }
  return root;
}

std::string rewrittenRoot(std::string root) {
  // The result is U plus the fourth, third and fifth characters, skipping any that are missing.
  // EK6AB gives UA6B.
  if (begins(root, "E") && oneOf(at(root, 2), "KMNOXYZ")) {
    std::string rewritten = "U";
    for (size_t n : {4, 3, 5})
      if (char c = at(root, n)) rewritten += c;
    return rewritten;
  }
  if (begins(root, "U")) return canonicalSovietRoot(root);
  // MW1ABC gives M/1ABC. Calls starting MP4 are left alone.
  if (begins(root, "M") && isUpperLetter(at(root, 2)) && !begins(root, "MP4")) {
    root[1] = '/';
    return root;
  }
  if (begins(root, "FB") || begins(root, "FT")) {
    // FT5WA gives FT/W. Without a W to Z in fourth place, the root is unchanged.
    if (oneOf(at(root, 4), "WXYZ")) return root.substr(0, 2) + "/" + at(root, 4);
    return root;
  }
  if (begins(root, "KA") && (root.size() > 5 || begins(root, "KA9"))) return "K";
  if (begins(root, "LU") && at(root, 4) == 'Z') {
    const char area = at(root, 5);
    if (oneOf(area, "AGM")) return "LU/ZA";
    if (oneOf(area, "CIOST")) return "LU/ZC";
    if (area == 'Y') return "LU/ZY";
    return "LU/ZB";
  }
  // The two tests run in this order, so a root containing both UN and ITU gives 4U1UN.
  if (begins(root, "4U") && root.find("UN") != std::string::npos) return "4U1UN";
  if (begins(root, "4U") && root.find("ITU") != std::string::npos) return "4U1ITU";
  return root;
}

}  // namespace

// With a slash, only the text after the last slash counts. Otherwise the suffix is everything
// after the last digit, which is empty when the call ends in a digit. The result is then trimmed
// and cut to three characters, so W1ABCD gives ABC.
std::string SUFFIX(std::string_view callsign) {
  std::string_view suffix;
  if (size_t slash = callsign.rfind('/'); slash != std::string_view::npos) {
    suffix = callsign.substr(slash + 1);
  } else {
    size_t lastDigit = callsign.size();
    for (size_t i = 0; i < callsign.size(); ++i)
      if (isDigit(callsign[i])) lastDigit = i;
    suffix = lastDigit == callsign.size() ? callsign : callsign.substr(lastDigit + 1);
  }
  return std::string(store::trim(suffix).substr(0, 3));
}

std::string PFXROOT(std::string_view callsign, const PrefixLookup& lookup) {
  std::string call(store::trim(callsign));
  std::string root = call.find('/') == std::string::npos ? call : rootOfPortableCall(call, lookup);
  // Making a leading R into U sends R calls through the same canonicalSovietRoot rules as U calls.
  if (begins(root, "R")) root[0] = 'U';
  return padded(rewrittenRoot(root), 6);
}

// In "AA-AL,W", AA opens a range and is stored with RANGE false, AL closes it with RANGE true, and
// W stands alone. In "A-B-C", B both closes and opens, so only C is marked.
std::vector<PrefixListElement> splitPrefixList(std::string_view prefixList) {
  std::vector<PrefixListElement> elements;
  bool rangeOpen = false;
  std::string_view rest = prefixList;
  while (!rest.empty()) {
    const size_t dash = rest.find('-'), comma = rest.find(',');
    const bool opensRange = dash != std::string_view::npos && (comma == std::string_view::npos || dash < comma);
    const size_t end = opensRange ? dash : comma;
    std::string_view text = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

    PrefixListElement element;
    if (!text.empty() && (text[0] == '*' || text[0] == '!')) {
      element.oldForm = text[0] == '*';
      element.IGNORESPOT = text[0] == '!';
      text.remove_prefix(1);
    }
    // A lone mark would make an all-blank test prefix, which every blank root (a call ending
    // in "/") would then find; it is skipped like an empty element.
    if (store::trim(text).empty()) continue;
    element.Testpfx = std::string(text.substr(0, 6));
    element.RANGE = rangeOpen && !opensRange;
    elements.push_back(element);
    rangeOpen = opensRange;
  }
  return elements;
}

}  // namespace talvo
