/*
 * Keeps variables in a vector in creation order, with a hash map from normalized name to vector
 * index. Every lookup and change passes the name through normalize first, so the map and the
 * vector hold the same spelling of each key.
 */
#include "store/memory_variables.h"

#include <cctype>

#include "store/faults.h"

namespace talvo::store {

std::string MemoryVariables::normalize(std::string_view name) {
  // Blanks are trimmed before the cut, then the result is upper-cased: "  zwaz160extra " becomes
  // "ZWAZ160EXT".
  return upperCase(trim(name).substr(0, kNameLength));
}

void MemoryVariables::set(std::string_view name, Value value) {
  std::string key = normalize(name);
  auto it = byName_.find(key);
  if (it != byName_.end()) {
    // Assigning an existing variable keeps its place in the order.
    entries_[it->second].second = std::move(value);
    return;
  }
  byName_.emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), std::move(value));
}

const Value* MemoryVariables::find(std::string_view name) const {
  auto it = byName_.find(normalize(name));
  return it == byName_.end() ? nullptr : &entries_[it->second].second;
}

const Value& MemoryVariables::get(std::string_view name) const {
  const Value* v = find(name);
  if (!v) throw UndefinedFault(normalize(name), "variable not found:");
  return *v;
}

void MemoryVariables::release(std::string_view name) {
  auto it = byName_.find(normalize(name));
  if (it == byName_.end()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Erasing shifts every later index down by one, so the whole map is rebuilt from the vector
  // instead of patched.
  byName_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) byName_.emplace(entries_[i].first, i);
}

std::vector<std::string> MemoryVariables::names(std::string_view pattern) const {
  std::vector<std::string> out;
  for (const auto& [name, value] : entries_)
    if (matchesSkeleton(name, pattern)) out.push_back(name);
  return out;
}

bool matchesSkeleton(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match with backtracking to the last '*'.
  std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  // When a character fails to match after a '*', the star swallows one more name character and
  // matching resumes just after it. For "Z*A" against "ZBA", A is first tried against B, then the
  // match backtracks and succeeds with * taking "B".
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace talvo::store
