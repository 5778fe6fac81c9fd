// Settings files (.MEM): the dBASE layout byte for byte, round trips, damaged files.
#include <cmath>
#include <cstring>

#include "store/faults.h"
#include "store/memory_file.h"
#include "store_fixture.h"

namespace talvo::store::testing {
namespace {

using MemoryFileTest = StoreTest;

// Builds the 32-byte header of one entry: the name NUL-padded from byte 0, the type byte at 11 and
// two size bytes at 16 and 17. The names used here are short enough that the padding always ends
// them.
std::string entryHeader(const std::string& name, unsigned char type, unsigned char b16, unsigned char b17) {
  std::string h(32, '\0');
  std::memcpy(h.data(), name.data(), name.size());
  h[11] = static_cast<char>(type);
  h[16] = static_cast<char>(b16);
  h[17] = static_cast<char>(b17);
  return h;
}

// Gives the eight bytes of v's bit pattern, lowest byte first. This is how the expected file
// spells every number and date value.
std::string le64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
  return out;
}

TEST_F(MemoryFileTest, SavedFileHasTheDbaseLayout) {
  vars_.set("Zname", Value("Joe"));
  vars_.set("ZSET_GMT", Value(5.0));
  vars_.set("XQSO", Value("HAMQSO.DBF"));  // not a Z variable: not saved
  vars_.set("ZLATITUDE", Value(40.25));
  vars_.set("ZSUBDATE", Value(Date()));
  vars_.set("ZSUBDATEF", Value(ymd(1991, 8, 5)));
  vars_.set("ZBEEP", Value(true));
  ws_->saveMemory("HAM.MEM", vars_, "Z*");
  // Only the five Z variables appear, in the order they were set, each name in capitals ("Zname"
  // becomes ZNAME). For text, byte 16 counts the trailing NUL ("Joe" gives 4). An empty date is
  // written as 1e100 and a real date as its day number. A lone 0x1A closes the file.
  std::string expected = entryHeader("ZNAME", 0xC3, 4, 0) + std::string("Joe\0", 4) +
                         entryHeader("ZSET_GMT", 0xCE, 10, 0) + le64(5.0) +
                         entryHeader("ZLATITUDE", 0xCE, 13, 2) + le64(40.25) +
                         entryHeader("ZSUBDATE", 0xC4, 1, 0) + le64(1e100) +
                         entryHeader("ZSUBDATEF", 0xC4, 1, 0) + le64(2448474.0) +
                         entryHeader("ZBEEP", 0xCC, 1, 0) + std::string("\1", 1) + "\x1A";
  EXPECT_EQ(readFile("HAM.MEM"), expected);
  // The save goes through a work file; a finished save must leave none behind.
  EXPECT_FALSE(std::filesystem::exists(path("HAM.MEM.~tmp")));
}

TEST_F(MemoryFileTest, RestoreCreatesAndAssignsAndLeavesOthers) {
  vars_.set("ZNAME", Value("Joe"));
  vars_.set("ZWAZ160", Value("   12 "));
  vars_.set("ZSUBDATE", Value(Date()));
  vars_.set("ZLASTLOG", Value(std::string(300, 'x')));  // longer than 255: two length bytes
  ws_->saveMemory("HAM.MEM", vars_, "Z*");
  MemoryVariables other;
  other.set("ZNAME", Value(1.0));      // assigned, even of another type
  other.set("ZKEEP", Value("stays"));  // not in the file: keeps its value
  // The count is the number of entries read from the file (four), not the number of variables in
  // the target.
  EXPECT_EQ(ws_->restoreMemory("HAM.MEM", other), 4u);
  // Look-up ignores letter case, so "zname" finds the restored ZNAME.
  EXPECT_EQ(other.get("zname").text(), "Joe");
  EXPECT_EQ(other.get("ZWAZ" + std::string("160")).text(), "   12 ");
  // The 1e100 written for an empty date must read back as an empty date, not as a far-off day.
  EXPECT_TRUE(other.get("ZSUBDATE").date().empty());
  // 300 does not fit in byte 16 alone, so the length round-trips only if bytes 16 and 17 are read
  // together.
  EXPECT_EQ(other.get("ZLASTLOG").text().size(), 300u);
  EXPECT_EQ(other.get("ZKEEP").text(), "stays");
  // Names are significant to ten characters, as dBASE keeps them.
  other.set("ZAWARDNO5BX", Value("a"));
  EXPECT_EQ(other.get("ZAWARDNO5B").text(), "a");
}

TEST_F(MemoryFileTest, OtherWritersTypeLettersAndZeroDatesAreRead) {
  std::string bytes = entryHeader("ZD", 'D', 8, 0) + le64(0.0) + entryHeader("ZC", 'C', 2, 0) + std::string("A\0", 2) +
                      entryHeader("ZL", 'L', 1, 0) + std::string("\0", 1) + "\x1A";
  // Decodes the bytes directly, without a workspace, and returns the entries in file order. Plain
  // 'D', 'C' and 'L' type letters must be accepted alongside the bytes this code writes.
  MemoryEntries entries = decodeMemoryFile(bytes, "X.MEM");
  ASSERT_EQ(entries.size(), 3u);
  // A date stored as 0.0 reads as an empty date.
  EXPECT_TRUE(entries[0].second.date().empty());
  EXPECT_EQ(entries[1].second.text(), "A");
  EXPECT_FALSE(entries[2].second.logical());
}

TEST_F(MemoryFileTest, DamagedFilesChangeNothing) {
  vars_.set("ZNAME", Value("Joe"));
  vars_.set("ZSET_GMT", Value(5.0));
  vars_.set("ZSUBDATE", Value(ymd(1991, 8, 5)));
  vars_.set("ZBEEP", Value(true));
  ws_->saveMemory("HAM.MEM", vars_, "Z*");
  const std::string good = readFile("HAM.MEM");
  std::vector<std::pair<std::string, std::string>> cases;
  // Every prefix of the good file is tried, from empty up to the one that lacks only the closing
  // 0x1A, so a missing end byte is damage too.
  for (std::size_t cut = 0; cut < good.size(); ++cut) cases.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
  auto with = [&](std::size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  cases.emplace_back("unknown type", with(11, 'X'));
  // Byte 35 is 32 header bytes plus "Joe", which is the NUL ending the text; overwriting it leaves
  // the text unterminated.
  cases.emplace_back("text not terminated", with(35, 'x'));
  // Byte 16 is the text length; 120 runs past the end of this small file.
  cases.emplace_back("text length beyond the file", with(16, 120));
  cases.emplace_back("name with a blank", with(1, ' '));
  cases.emplace_back("date not a day number", [&] {
    std::string b = good;
    std::string v = le64(-5.5);
    // The offset skips the ZNAME header and its 4 bytes, then the ZSET_GMT header and its 8 bytes,
    // then the ZSUBDATE header, and lands on the date's value.
    std::memcpy(b.data() + 32 + 4 + 32 + 8 + 32, v.data(), 8);
    return b;
  }());
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    writeFile("BAD.MEM", bytes);
    MemoryVariables target;
    target.set("ZNAME", Value("before"));
    EXPECT_THROW(ws_->restoreMemory("BAD.MEM", target), DatabaseFault);
    // Restoring is all or nothing: a fault partway through must not leave any variable created or
    // assigned.
    EXPECT_EQ(target.size(), 1u);
    EXPECT_EQ(target.get("ZNAME").text(), "before");
  }
  // A file that is not there is an open fault, not a damaged-file fault.
  EXPECT_THROW(ws_->restoreMemory("NONE.MEM", vars_), OpenFault);
}

TEST(MemoryVariablesTest, SkeletonsMatchAsDbaseDoes) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {{"ZNAME", "Z*", true},  {"XQSO", "Z*", false}, {"ZNAME", "z*", true},
                        {"ZWAZ160", "ZWAZ??0", true}, {"ZWAZ16", "ZWAZ??0", false}, {"ANY", "*", true},
                        {"ZWAZ", "*WAZ", true}, {"ZONES80", "Z*8?", true}};
  for (const Case& c : cases) EXPECT_EQ(matchesSkeleton(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
}  // namespace talvo::store::testing
