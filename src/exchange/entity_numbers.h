// The ADIF entity number ("DXCC") of each of our country prefixes, current and deleted, from
// the shipped table DXCCNUM.DBF, which the build writes from reference/dxcc_entities.csv.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace talvo::exchange {

class EntityNumbers {
 public:
  EntityNumbers() = default;
  // Reads the table; throws the store's faults when it cannot be read.
  static EntityNumbers read(const std::filesystem::path& table);

  // 0 when the prefix ("K", "VK9n"; trailing blanks ignored) has no number.
  int numberOf(std::string_view prefix) const;
  // The country prefix of an entity number, "" when none of ours has it.
  std::string prefixOf(int number) const;
  std::size_t size() const { return byPrefix_.size(); }

 private:
  std::unordered_map<std::string, int> byPrefix_;
  std::unordered_map<int, std::string> byNumber_;
};

}  // namespace talvo::exchange
