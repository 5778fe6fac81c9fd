// The ADI form of ADIF, the text format logs travel in between programs: an optional header
// ended by <EOH>, then records of fields <NAME:LENGTH>DATA (or <NAME:LENGTH:TYPE>DATA), each
// record ended by <EOR>. Tags are read in any letter case; a field's length counts bytes, so
// a UTF-8 comment is read exactly as long as it was written. Text outside fields is ignored,
// as the format says. Some programs count a UTF-8 field's length in characters: where the
// bytes counted would end a field inside a letter or inside the next word while the
// characters counted end it where the next field or a blank begins, the field is read by its
// characters; where neither fits, its record is refused rather than stored cut.
//
// Also here: the character set of our tables' text (code page 437, as typed on the screen)
// against UTF-8, which is what every program of today writes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/line_problems.h"

namespace talvo::exchange {

// Names and values are views into the text read, which must outlive them.
struct AdifField {
  std::string_view name;   // as written (ADIF names are read in any letter case)
  std::string_view value;  // the data bytes as written
  int line = 0;            // line of the field's '<'
};

struct AdifRecord {
  std::span<const AdifField> fields;  // held by the AdifFile (or whoever made the record)
  int line = 0;                       // line of the record's first field
  // The value of a field (first occurrence; the name in upper case), or nullptr.
  const std::string_view* find(std::string_view upperName) const;
};

using AdifProblem = LineProblem;

struct AdifFile {
  std::vector<AdifField> header;
  std::vector<AdifField> fields;  // of all records, one after another
  std::vector<AdifRecord> records;
  LineProblems problems;  // what could not be read, by line
  long lengthsInCharacters = 0;  // fields whose length counted characters, read as such
  bool sawHeaderEnd = false;
};

// Reads a whole ADI text (the records point into it). Never throws for bad content: what cannot be read becomes a problem
// with its line number and reading goes on where it can.
AdifFile readAdif(std::string_view text);

// The text without the UTF-8 byte-order mark some programs write before it.
std::string_view withoutByteOrderMark(std::string_view text);

// Does this text look like an ADI file (a header ended by <EOH>, or a file beginning with a
// field)?
bool looksLikeAdif(std::string_view text);

// One field as written: "<NAME:LENGTH>DATA", the length in bytes.
void appendAdifField(std::string& out, std::string_view name, std::string_view value);

// Does a value hold a control character (NUL and the like) that no text of a log holds?
// Tabs and line breaks (of a multi-line comment) are text.
bool holdsControlCharacters(std::string_view value);

// Our text (code page 437 bytes) as UTF-8, as exports of earlier versions wrote our own
// fields (which the import still reads): ASCII and control bytes stay as they are, the upper
// half becomes its Unicode letter.
std::string toUtf8(std::string_view cp437);

// ADI files hold ASCII only. Our text as an ASCII reader wants it: letters beyond ASCII
// without their accents (u for u-umlaut, ss for sharp s), box lines as - | + and the like,
// control bytes as blanks. It loses what it cannot carry: the exact text travels escaped.
std::string toAscii(std::string_view cp437);
// Is this text printable ASCII already (blank to tilde)?
bool printableAscii(std::string_view text);
// Our bytes exactly, in printable ASCII: each byte outside it, and '%', as %XX (hex).
std::string escapedBytes(std::string_view cp437);
// The bytes back; nullopt for a text that holds a '%' without two hex digits after it, or
// bytes outside printable ASCII.
std::optional<std::string> unescapedBytes(std::string_view ascii);

struct DecodedText {
  std::string text;     // code page 437 bytes
  int replaced = 0;     // characters code page 437 has no place for, stored as "?"
};
// Text of a file back into our character set. Valid UTF-8 is read as UTF-8; anything else is
// taken for the Latin-1 bytes older programs write. keepControls false turns
// control characters (line breaks of a multi-line comment) into blanks.
DecodedText fromFileText(std::string_view bytes, bool keepControls);

}  // namespace talvo::exchange
