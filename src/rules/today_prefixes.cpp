#include "rules/today_prefixes.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "data/app.h"
#include "store/faults.h"

namespace talvo {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Marks after the call that leave the station where its call says.
bool stays(std::string_view part) { return part == "P" || part == "M" || part == "QRP" || part == "A"; }

// The call's own prefix with its call area replaced: W1AW/4 gives W4AW, 3DA0RU/2 gives 3DA2RU.
std::string withArea(std::string_view call, char area) {
  std::size_t lastDigit = std::string_view::npos;
  for (std::size_t i = 1; i < call.size(); ++i) {
    if (isDigit(call[i])) lastDigit = i;
    else if (lastDigit != std::string_view::npos) break;
  }
  std::string out(call);
  if (lastDigit != std::string_view::npos) out[lastDigit] = area;
  return out;
}

}  // namespace

TodayPrefixes::TodayPrefixes(TodayTable table) : table_(std::move(table)), versionDate_(table_.versionDate()) {
  for (const TodayRow& r : table_.rows) {
    if (r.kind == 'X') {
      exact_[r.call].push_back(&r);
    } else if (r.kind == 'P') {
      prefixes_[r.call].push_back(&r);
      longest_ = std::max(longest_, r.call.size());
    }
  }
}

std::shared_ptr<TodayPrefixes> TodayPrefixes::unreadable(std::string why) {
  auto out = std::make_shared<TodayPrefixes>(TodayTable{});
  out->problem_ = std::move(why);
  return out;
}

const TodayRow* TodayPrefixes::inForce(const RowMap& map, std::string_view key, const store::Date& day) const {
  auto it = map.find(key);
  if (it == map.end()) return nullptr;
  for (const TodayRow* r : it->second)
    if (r->inForce(day)) return r;
  return nullptr;
}

const TodayRow* TodayPrefixes::longestPrefix(std::string_view root, const store::Date& day) const {
  for (std::size_t length = std::min(root.size(), longest_); length >= 1; --length)
    if (const TodayRow* r = inForce(prefixes_, root.substr(0, length), day)) return r;
  return nullptr;
}

const TodayRow* TodayPrefixes::find(std::string_view callsign, const store::Date& day) const {
  if (table_.rows.empty() || day.empty()) return nullptr;
  char upper[32];
  const std::string_view given = trimmed(callsign);
  if (given.empty() || given.size() >= sizeof upper) return nullptr;
  for (std::size_t i = 0; i < given.size(); ++i)
    upper[i] = given[i] >= 'a' && given[i] <= 'z' ? static_cast<char>(given[i] - 'a' + 'A') : given[i];
  const std::string_view call(upper, given.size());
  if (const TodayRow* r = inForce(exact_, call, day)) return r;

  // The halves, without the marks that leave the station at home.
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= call.size();) {
    const std::size_t slash = std::min(call.find('/', start), call.size());
    if (slash > start) parts.push_back(call.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.empty()) return nullptr;
  for (const std::string_view& p : parts)
    if (p == "MM" || p == "AM") return nullptr;
  std::optional<char> area;
  while (parts.size() > 1 && (stays(parts.back()) || (parts.back().size() == 1 && isDigit(parts.back()[0])))) {
    if (!stays(parts.back()) && !area) area = parts.back()[0];
    parts.pop_back();
  }
  if (parts.size() == 1) {
    if (const TodayRow* r = inForce(exact_, parts[0], day)) return r;
    return longestPrefix(area ? withArea(parts[0], *area) : std::string(parts[0]), day);
  }
  // Of two halves the shorter is where the station is (KH6/W1AW, W1AW/KH6); the first when
  // both are as long.
  const std::string_view where = parts[1].size() < parts[0].size() ? parts[1] : parts[0];
  return longestPrefix(where, day);
}

const TodayPrefixes& todayPrefixes(App& app) {
  if (!app.todayPrefixes) {
    try {
      if (app.files.XTODAY.empty() || !app.ws.fileExists(app.files.XTODAY)) {
        app.todayPrefixes = std::make_shared<TodayPrefixes>(TodayTable{});
      } else {
        app.todayPrefixes = std::make_shared<TodayPrefixes>(readTodayTable(app.ws.hostPath(app.files.XTODAY)));
      }
    } catch (const store::StoreFault& e) {
      app.todayPrefixes = TodayPrefixes::unreadable(e.info());
    } catch (const std::exception& e) {
      app.todayPrefixes = TodayPrefixes::unreadable(e.what());
    }
  }
  return *app.todayPrefixes;
}

std::string shownVersion(const std::string& version) {
  if (version.size() != 8) return "none";
  return version.substr(0, 4) + "-" + version.substr(4, 2) + "-" + version.substr(6, 2);
}

std::string shownCountryFileVersion(App& app) {
  const TodayPrefixes& today = todayPrefixes(app);
  return today.problem().empty() ? shownVersion(today.table().version()) : "unreadable";
}

void forgetTodayPrefixes(App& app) { app.todayPrefixes.reset(); }

}  // namespace talvo
