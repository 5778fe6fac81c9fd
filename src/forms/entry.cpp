#include "forms/entry.h"

#include <algorithm>
#include <cstdlib>

namespace talvo::forms {
namespace {

using store::ValueType;

// The template of a date in the current order: digits editable, separators literal.
std::string dateTemplate(const store::DateFormat& dates) {
  std::string t = store::formatDate(store::Date::fromYmd(2000, 1, 1), dates);
  for (char& c : t) c = (c >= '0' && c <= '9') ? '9' : c;
  return t;
}

// The number in the buffer: its digits, with the point where the template has it, or where
// the buffer has it when the point floats (@F).
double parseNumber(std::string_view buffer, std::string_view tmpl, bool floatingPoint) {
  std::string digits;
  bool negative = false;
  for (size_t i = 0; i < buffer.size(); ++i) {
    char c = buffer[i];
    if (floatingPoint ? c == '.' : tmpl[i] == '.') {
      digits += '.';
    } else if (c == '-') {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  double value = digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
  return negative ? -value : value;
}

}  // namespace

EntryField::EntryField(store::Value& variable, int row, int col, std::string_view picture, Check check,
                       std::string name)
    : variable_(&variable),
      row_(row),
      col_(col),
      picture_(Picture::parse(picture)),
      check_(std::move(check)),
      name_(std::move(name)),
      original_(variable) {}

std::string EntryField::bufferFromValue(const store::Value& value, const store::DateFormat& dates) const {
  switch (value.type()) {
    case ValueType::Logical:
      return std::string(1, tmpl_ == "L" ? (value.logical() ? 'T' : 'F') : (value.logical() ? 'Y' : 'N'));
    case ValueType::Date:
      return store::formatDate(value.date(), dates);
    case ValueType::Numeric:
      return formatNumber(value.number(), tmpl_, picture_.floatingPoint);
    case ValueType::Character:
      break;
  }
  const std::string& text = value.text();
  std::string out(tmpl_.size(), ' ');
  size_t next = 0;
  for (size_t i = 0; i < tmpl_.size(); ++i) {
    if (picture_.insertLiterals && !editable(static_cast<int>(i))) {
      out[i] = tmpl_[i];
      continue;
    }
    char c = next < text.size() ? text[next] : ' ';
    ++next;
    out[i] = editable(static_cast<int>(i)) ? c : tmpl_[i];
  }
  return out;
}

void EntryField::load(const store::DateFormat& dates, bool entering) {
  const store::Value& value = *variable_;
  switch (value.type()) {
    case ValueType::Logical:
      tmpl_.assign(1, (!picture_.tmpl.empty() && picture_.tmpl[0] == 'L') ? 'L' : 'Y');
      break;
    case ValueType::Date:
      tmpl_ = dateTemplate(dates);
      break;
    case ValueType::Numeric:
      tmpl_ = picture_.tmpl.empty() ? defaultNumberTemplate(value.number()) : picture_.tmpl;
      break;
    case ValueType::Character: {
      // A fixed-width variable never changes width: a longer template is cut to it, a
      // shorter one edits the leading part and leaves the rest as it was.
      const int width = static_cast<int>(value.text().size());
      if (picture_.tmpl.empty()) {
        tmpl_ = std::string(width, picture_.upper ? '!' : 'X');
      } else if (picture_.insertLiterals) {
        tmpl_.clear();
        int places = 0;
        for (char t : picture_.tmpl) {
          if (isTemplateChar(t) && places == width) break;
          if (isTemplateChar(t)) ++places;
          tmpl_ += t;
        }
      } else {
        tmpl_ = picture_.tmpl.substr(0, width);
      }
      break;
    }
  }
  buffer_ = bufferFromValue(value, dates);
  if (entering) original_ = value;
  offset_ = 0;
  moveTo(std::max(0, firstEditable()));
  clearPending_ = value.isNumber();
}

EntryField::Assign EntryField::assign(const store::DateFormat& dates) {
  store::Value updated = *variable_;
  switch (updated.type()) {
    case ValueType::Logical:
      updated = store::Value(buffer_ == "Y" || buffer_ == "T");
      break;
    case ValueType::Date: {
      // A date shown and not touched keeps its value: two-digit years read back through the
      // century window would move a date outside 1945-2044 into the other century.
      if (buffer_ == bufferFromValue(*variable_, dates)) return Assign::Unchanged;
      auto date = store::parseDate(buffer_, dates);
      if (!date) return Assign::Invalid;
      updated = store::Value(*date);
      break;
    }
    case ValueType::Numeric:
      // Nor does a number shown and not touched change: one shown as asterisks would read
      // back as 0, one shown with fewer decimals would lose them.
      if (buffer_ == bufferFromValue(*variable_, dates)) return Assign::Unchanged;
      updated = store::Value(parseNumber(buffer_, tmpl_, picture_.floatingPoint));
      break;
    case ValueType::Character: {
      std::string& text = updated.text();
      size_t next = 0;
      for (size_t i = 0; i < buffer_.size() && next < text.size(); ++i) {
        if (picture_.insertLiterals && !editable(static_cast<int>(i))) continue;
        text[next++] = buffer_[i];
      }
      break;
    }
  }
  if (updated == *variable_) return Assign::Unchanged;
  *variable_ = std::move(updated);
  return Assign::Changed;
}

void EntryField::undo(const store::DateFormat& dates) {
  *variable_ = original_;
  load(dates, false);
}

bool EntryField::editable(int i) const {
  if (i < 0 || i >= static_cast<int>(tmpl_.size())) return false;
  return isTemplateChar(tmpl_[i]);
}

int EntryField::firstEditable() const { return nextEditable(-1); }

int EntryField::lastEditable() const { return prevEditable(static_cast<int>(tmpl_.size())); }

int EntryField::nextEditable(int from) const {
  for (int i = from + 1; i < static_cast<int>(tmpl_.size()); ++i)
    if (editable(i)) return i;
  return -1;
}

int EntryField::prevEditable(int from) const {
  for (int i = from - 1; i >= 0; --i)
    if (editable(i)) return i;
  return -1;
}

int EntryField::segmentEnd(int i) const {
  while (editable(i + 1)) ++i;
  return i;
}

void EntryField::moveTo(int pos) {
  if (pos < 0) return;
  pos_ = pos;
  full_ = false;
  clearPending_ = false;
  scrollToCursor();
}

void EntryField::scrollToCursor() {
  const int w = width();
  if (w == 0) return;
  if (pos_ < offset_) offset_ = pos_;
  if (pos_ >= offset_ + w) offset_ = pos_ - w + 1;
}

int EntryField::width() const {
  const int n = static_cast<int>(buffer_.size());
  return picture_.scrollWidth > 0 && picture_.scrollWidth < n ? picture_.scrollWidth : n;
}

std::string EntryField::visibleText() const {
  return offset_ < static_cast<int>(buffer_.size()) ? buffer_.substr(offset_, width()) : std::string();
}

void EntryField::deleteAt(int pos) {
  if (!editable(pos)) return;
  const int end = segmentEnd(pos);
  for (int i = pos; i < end; ++i) buffer_[i] = buffer_[i + 1];
  buffer_[end] = ' ';
}

void EntryField::type(char c, bool insert) {
  if (!editable(pos_) || full_) return;
  const ValueType type = variable_->type();
  if (type == ValueType::Numeric && c == '.') {
    if (tmpl_.find('.') == std::string::npos) return;
    if (clearPending_) clearNumber();
    typeDecimalPoint();
    return;
  }
  char stored;
  auto accepts = [&] {
    // A date is emptied by typing blanks over it.
    if (type == ValueType::Date && c == ' ') return stored = ' ', true;
    return acceptsChar(tmpl_[pos_], c, type, picture_.upper, &stored);
  };
  if (!accepts()) return;
  if (clearPending_) {
    // A number is typed afresh rather than over the digits shown.
    clearNumber();
    pos_ = firstEditable();
    clearPending_ = false;
    if (!accepts()) return;
  }
  if (insert) {
    const int end = segmentEnd(pos_);
    if (buffer_[end] != ' ') return;  // inserting would push a character off the end
    for (int i = end; i > pos_; --i) buffer_[i] = buffer_[i - 1];
  }
  buffer_[pos_] = stored;
  const int next = nextEditable(pos_);
  if (next < 0) {
    full_ = true;
  } else {
    pos_ = next;
    scrollToCursor();
  }
}

// The places of a number emptied, its literals back where a floating point had moved them.
void EntryField::clearNumber() {
  for (int i = 0; i < static_cast<int>(buffer_.size()); ++i) buffer_[i] = editable(i) ? ' ' : tmpl_[i];
}

// "." in a number right-aligns the digits typed so far before the decimal point and
// moves on to the decimals. Where the point floats and more digits were typed than the
// places before it (144 in "#9.999"), they become the integer part and the point follows
// them.
void EntryField::typeDecimalPoint() {
  const size_t dot = tmpl_.find('.');
  if (picture_.floatingPoint && floatPoint(static_cast<int>(dot))) return;
  std::string digits;
  std::vector<int> places;
  for (int i = 0; i < static_cast<int>(dot); ++i) {
    if (!editable(i)) continue;
    places.push_back(i);
    if (buffer_[i] != ' ') digits += buffer_[i];
  }
  int k = static_cast<int>(digits.size()) - 1;
  for (int j = static_cast<int>(places.size()) - 1; j >= 0; --j) buffer_[places[j]] = k >= 0 ? digits[k--] : ' ';
  moveTo(nextEditable(static_cast<int>(dot)));
}

bool EntryField::floatPoint(int dot) {
  std::string typed;
  int before = 0;  // the places before the template's point
  for (int i = 0; i < pos_ && i < static_cast<int>(buffer_.size()); ++i) {
    if (i < dot && editable(i)) ++before;
    if (buffer_[i] != ' ' && (editable(i) || buffer_[i] != tmpl_[i])) typed += buffer_[i];
  }
  if (typed.find('.') != std::string::npos) return true;  // the point is placed already
  if (static_cast<int>(typed.size()) <= before) return false;
  const int point = static_cast<int>(typed.size());
  if (point >= static_cast<int>(buffer_.size())) return true;  // no place left for the point
  for (int i = 0; i < static_cast<int>(buffer_.size()); ++i)
    buffer_[i] = i < point ? typed[i] : i == point ? '.' : ' ';
  const int next = nextEditable(point);
  if (next < 0) {
    pos_ = point;
    full_ = true;
  } else {
    moveTo(next);
  }
  return true;
}

void EntryField::del() {
  clearPending_ = false;
  deleteAt(pos_);
  full_ = false;
}

void EntryField::backspace() {
  clearPending_ = false;
  if (full_) {  // the cursor rests on the last character typed: that one goes
    deleteAt(pos_);
    full_ = false;
    return;
  }
  const int prev = prevEditable(pos_);
  if (prev < 0) return;
  moveTo(prev);
  deleteAt(prev);
}

void EntryField::left() {
  if (full_) {
    full_ = false;
    clearPending_ = false;
    return;
  }
  moveTo(prevEditable(pos_));
  clearPending_ = false;
}

void EntryField::right() {
  moveTo(nextEditable(pos_));
  clearPending_ = false;
}

void EntryField::home() { moveTo(firstEditable()); }

// End: just after the last character that is not blank, or on the last place.
void EntryField::end() {
  int target = firstEditable();
  for (int i = lastEditable(); i >= 0; i = prevEditable(i)) {
    if (buffer_[i] != ' ') {
      int after = nextEditable(i);
      target = after >= 0 ? after : i;
      break;
    }
  }
  moveTo(target);
}

}  // namespace talvo::forms
