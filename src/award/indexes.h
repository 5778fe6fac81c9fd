// The QSO indexes an award procedure needs beside the permanent ones, and the clean-up that
// puts the station's index set back however the procedure is left.
//
// ExtraQsoIndex: an order of the full index set (date, zone, special identifier). With the
// full set it is simply selected. The reduced set (MINIFILES) keeps only the prefix and call
// indexes on disk, so the index is built for the procedure, kept open as order 3 beside the
// two (contacts changed meanwhile reach all three), and on leaving the reduced set is
// reopened and the file deleted.
//
// ScratchQsoIndex: a temporary ordering in the scratch file XSCRAP (a unique one picks one
// contact per key), the only open index while it is in use. On leaving, the permanent
// indexes of the set in force are reopened (an index that missed changes is rebuilt, never
// trusted), QSO stands at the top and XSCRAP is deleted.
#pragma once

#include <string>
#include <string_view>

namespace talvo {

class App;

class ExtraQsoIndex {
 public:
  // order: the index's number in the full set (kOrderDate, kOrderZone, kOrderSpecial); key
  // and file: its key text and file name. Selects QSO in that order.
  ExtraQsoIndex(App& app, int order, std::string_view key, const std::string& file);
  ~ExtraQsoIndex() noexcept(false);
  ExtraQsoIndex(const ExtraQsoIndex&) = delete;
  ExtraQsoIndex& operator=(const ExtraQsoIndex&) = delete;

  // The order number the index has while this object lives.
  int order() const { return order_; }

 private:
  App& app_;
  std::string file_;
  int order_;
  bool built_ = false;
  int uncaught_;
};

class ScratchQsoIndex {
 public:
  explicit ScratchQsoIndex(App& app);
  ~ScratchQsoIndex() noexcept(false);
  ScratchQsoIndex(const ScratchQsoIndex&) = delete;
  ScratchQsoIndex& operator=(const ScratchQsoIndex&) = delete;

  // Builds the ordering into XSCRAP (replacing an earlier one) and makes it QSO's only
  // index, at the top. With `unique`, one entry per key: the contact first in the table.
  void build(std::string_view key, bool unique);

 private:
  void restore();
  App& app_;
  int uncaught_;
};

}  // namespace talvo
