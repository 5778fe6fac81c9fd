#include "store/backup.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

#include "store/dbf_table.h"
#include "store/faults.h"
#include "store/scope_guard.h"
#include "store/file_io.h"

namespace talvo::store {
namespace {

// A copy's place in time: the second in its name and its number within that second (0 for
// the plain name).
struct Stamp {
  std::time_t when = 0;
  int sequence = 0;
  friend bool operator<(const Stamp& a, const Stamp& b) {
    return std::tie(a.when, a.sequence) < std::tie(b.when, b.sequence);
  }
};

constexpr int kLastSequence = 999;

std::string stampText(const Stamp& stamp) {
  std::tm utc{};
  gmtime_r(&stamp.when, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%SZ", &utc);
  std::string name = text;
  if (stamp.sequence > 0) {
    char number[16];
    std::snprintf(number, sizeof number, "_%03d", stamp.sequence);
    name += number;
  }
  return name;
}

bool digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

int number(std::string_view text, std::size_t at, std::size_t count) {
  int n = 0;
  for (std::size_t i = at; i < at + count; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// "<base>-YYYYMMDD-HHMMSSZ<number><extension>": the number is empty, "_" and three digits,
// or (copies of earlier versions) plain digits.
std::optional<Stamp> parseName(std::string_view file, const std::string& base, const std::string& extension) {
  const std::string lead = base + "-";
  if (file.size() < lead.size() + extension.size() || file.substr(0, lead.size()) != lead ||
      file.substr(file.size() - extension.size()) != extension)
    return std::nullopt;
  std::string_view rest = file.substr(lead.size(), file.size() - lead.size() - extension.size());
  if (rest.size() < 16 || !digitsAt(rest, 0, 8) || rest[8] != '-' || !digitsAt(rest, 9, 6) || rest[15] != 'Z')
    return std::nullopt;
  std::tm utc{};
  utc.tm_year = number(rest, 0, 4) - 1900;
  utc.tm_mon = number(rest, 4, 2) - 1;
  utc.tm_mday = number(rest, 6, 2);
  utc.tm_hour = number(rest, 9, 2);
  utc.tm_min = number(rest, 11, 2);
  utc.tm_sec = number(rest, 13, 2);
  Stamp stamp{timegm(&utc), 0};
  std::string_view counter = rest.substr(16);
  if (counter.empty()) return stamp;
  const std::size_t digits = counter[0] == '_' ? 1 : 0;
  if (counter.size() == digits || counter.size() - digits > 4 || !digitsAt(counter, digits, counter.size() - digits))
    return std::nullopt;
  stamp.sequence = number(counter, digits, counter.size() - digits);
  return stamp;
}

struct Copy {
  Stamp stamp;
  std::filesystem::path path;
};

// The copies of the table in the folder, oldest first.
std::vector<Copy> copiesOf(const std::filesystem::path& table) {
  const std::filesystem::path folder = backupFolder(table);
  const std::string base = table.stem().string();
  const std::string extension = table.extension().string();
  std::vector<Copy> copies;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    if (auto stamp = parseName(entry.path().filename().string(), base, extension))
      copies.push_back(Copy{*stamp, entry.path()});
  }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    return a.stamp < b.stamp || (!(b.stamp < a.stamp) && a.path < b.path);
  });
  return copies;
}

// The new copy comes after every copy there is, even with several in one second or a host
// clock set back.
Stamp nextStamp(const std::vector<Copy>& copies, std::time_t now) {
  if (copies.empty() || copies.back().stamp.when < now) return Stamp{now, 0};
  const Stamp& newest = copies.back().stamp;
  if (newest.sequence < kLastSequence) return Stamp{newest.when, newest.sequence + 1};
  return Stamp{newest.when + 1, 0};
}

std::string readWhole(const std::filesystem::path& path, const std::string& dosName) {
  File in(path, File::Mode::Read, dosName, FileEnv{});
  std::string bytes(static_cast<std::size_t>(in.size()), '\0');
  bytes.resize(in.readAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// Writes the copy beside its final name, renames it there and reads it back: a sound table
// with every record of the original, byte for byte. Nothing of it is left when that fails.
void writeCopy(const std::filesystem::path& source, const std::filesystem::path& copy, const std::string& bytes,
               const std::string& name, FileEnv env) {
  const std::filesystem::path tmp = siblingTempPath(copy);
  {
    OnFailure removeCopy([&] {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      std::filesystem::remove(copy, ec);
    });
    {
      File out(tmp, File::Mode::Create, name, env);
      out.writeAt(0, bytes.data(), bytes.size());
    }
    renameFile(tmp, copy, name, env);
    auto table = DbfTable::open(copy, name, FileEnv{}, /*readOnly=*/true);
    auto original = DbfTable::open(source, name, FileEnv{}, /*readOnly=*/true);
    if (table->recordCount() != original->recordCount() || readWhole(copy, name) != bytes)
      throw DatabaseFault(copy.filename().string(), "backup does not read back whole");
  }
}

}  // namespace

std::filesystem::path backupFolder(const std::filesystem::path& table) { return table.parent_path() / "backup"; }

std::vector<std::filesystem::path> datedBackups(const std::filesystem::path& table) {
  std::vector<std::filesystem::path> paths;
  for (Copy& copy : copiesOf(table)) paths.push_back(std::move(copy.path));
  return paths;
}

std::filesystem::path backupTable(Workspace& ws, std::string_view dosName, int keep) {
  return backupTableAt(ws, dosName, std::time(nullptr), keep);
}

std::filesystem::path backupTableAt(Workspace& ws, std::string_view dosName, std::time_t now, int keep) {
  ws.flush();
  const std::filesystem::path source = ws.hostPath(dosName);
  const std::filesystem::path folder = backupFolder(source);
  const std::string name(dosName);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw OpenFault(name, ec.value(), "cannot create the backup folder for");

  std::vector<Copy> copies = copiesOf(source);
  const std::filesystem::path copy =
      folder / (source.stem().string() + "-" + stampText(nextStamp(copies, now)) + source.extension().string());
  const std::string bytes = readWhole(source, name);
  // A disk without room for the copy: the oldest copies make room, one at a time, as long as
  // one older copy is left to fall back on.
  for (;;) {
    try {
      writeCopy(source, copy, bytes, name, ws.fileEnv());
      break;
    } catch (const OpenFault& fault) {
      if (!noRoomLeft(fault.osError()) || copies.size() <= 1) throw;
      std::filesystem::remove(copies.front().path, ec);
      copies.erase(copies.begin());
    }
  }

  // The newest `keep` copies stay: the new one and those made just before it.
  const std::size_t kept = static_cast<std::size_t>(std::max(keep, 1)) - 1;
  for (std::size_t i = 0; i + kept < copies.size(); ++i) std::filesystem::remove(copies[i].path, ec);
  return copy;
}

}  // namespace talvo::store
