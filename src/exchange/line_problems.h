// What could not be read of a file, by line. A damaged or hostile file may hold a million
// unreadable records: the list keeps the first ones (in line order, as the readers meet
// them) and counts the rest, so a summary stays short and the memory small.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace talvo::exchange {

struct LineProblem {
  int line = 0;
  std::string why;
};

class LineProblems {
 public:
  // How many problems a summary lists; the others are counted.
  static constexpr std::size_t kListed = 20;

  // Problems must come in line order, as a reader meets them.
  void add(int line, std::string why) {
    ++total_;
    if (listed_.size() < kListed) listed_.push_back({line, std::move(why)});
  }

  // Both lists together: the first kListed of the two by line (each holds its own first
  // ones, so the first of both are among them), and all of them counted.
  void merge(const LineProblems& other) {
    listed_.insert(listed_.end(), other.listed_.begin(), other.listed_.end());
    std::stable_sort(listed_.begin(), listed_.end(),
                     [](const LineProblem& a, const LineProblem& b) { return a.line < b.line; });
    if (listed_.size() > kListed) listed_.resize(kListed);
    total_ += other.total_;
  }

  // The listed ones.
  std::size_t size() const { return listed_.size(); }
  bool empty() const { return total_ == 0; }
  const LineProblem& operator[](std::size_t i) const { return listed_[i]; }
  std::vector<LineProblem>::const_iterator begin() const { return listed_.begin(); }
  std::vector<LineProblem>::const_iterator end() const { return listed_.end(); }

  // All of them, listed or not.
  long total() const { return total_; }
  long notListed() const { return total_ - static_cast<long>(listed_.size()); }

 private:
  std::vector<LineProblem> listed_;
  long total_ = 0;
};

}  // namespace talvo::exchange
