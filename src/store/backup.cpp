#include "store/backup.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include "store/dbf_table.h"
#include "store/faults.h"
#include "store/scope_guard.h"
#include "store/file_io.h"

namespace talvo::store {
namespace {

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%SZ", &utc);
  return text;
}

std::string readWhole(const std::filesystem::path& path, const std::string& dosName) {
  File in(path, File::Mode::Read, dosName, FileEnv{});
  std::string bytes(static_cast<std::size_t>(in.size()), '\0');
  bytes.resize(in.readAt(0, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

std::filesystem::path backupFolder(const std::filesystem::path& table) { return table.parent_path() / "backup"; }

std::filesystem::path backupTable(Workspace& ws, std::string_view dosName, int keep) {
  ws.flush();
  const std::filesystem::path source = ws.hostPath(dosName);
  const std::filesystem::path folder = backupFolder(source);
  const std::string base = source.stem().string();
  const std::string name(dosName);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw OpenFault(name, ec.value(), "cannot create the backup folder for");

  // Two copies in one second (a pack, then the end of the run) get a counter after the Z.
  const std::string stamp = base + "-" + utcStamp();
  std::filesystem::path copy = folder / (stamp + source.extension().string());
  for (int n = 1; std::filesystem::exists(copy, ec); ++n)
    copy = folder / (stamp + std::to_string(n) + source.extension().string());

  const std::string bytes = readWhole(source, name);
  const std::filesystem::path tmp = siblingTempPath(copy);
  {
    OnFailure removeCopy([&] {
      std::filesystem::remove(tmp, ec);
      std::filesystem::remove(copy, ec);
    });
    {
      File out(tmp, File::Mode::Create, name, FileEnv{});
      out.writeAt(0, bytes.data(), bytes.size());
    }
    renameFile(tmp, copy, name, FileEnv{});
    // Read back: a sound table with every record of the original, byte for byte.
    auto table = DbfTable::open(copy, name, FileEnv{}, /*readOnly=*/true);
    auto original = DbfTable::open(source, name, FileEnv{}, /*readOnly=*/true);
    if (table->recordCount() != original->recordCount() || readWhole(copy, name) != bytes)
      throw DatabaseFault(copy.filename().string(), "backup does not read back whole");
  }

  // The newest `keep` copies of this table stay (the names sort by date and time).
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > base.size() + 1 && file.compare(0, base.size() + 1, base + "-") == 0 &&
        entry.path().extension() == source.extension())
      copies.push_back(entry.path());
  }
  std::sort(copies.begin(), copies.end());
  for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < copies.size(); ++i) std::filesystem::remove(copies[i], ec);
  return copy;
}

}  // namespace talvo::store
