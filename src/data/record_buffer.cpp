#include "data/record_buffer.h"

#include <array>
#include <utility>

namespace talvo {
namespace {

using Member = store::Value RecordBuffer::*;

constexpr std::array<std::pair<std::string_view, Member>, 50> kVariables{{
    {"CALL", &RecordBuffer::CALL},           {"PRECALL", &RecordBuffer::PRECALL},
    {"SPECIAL", &RecordBuffer::SPECIAL},     {"QZONE", &RecordBuffer::QZONE},
    {"DATE", &RecordBuffer::DATE},           {"TIME", &RecordBuffer::TIME},
    {"BAND", &RecordBuffer::BAND},           {"MODE", &RecordBuffer::MODE},
    {"RST", &RecordBuffer::RST},             {"RSTRX", &RecordBuffer::RSTRX},
    {"CONFIRM", &RecordBuffer::CONFIRM},     {"PRINTQSL", &RecordBuffer::PRINTQSL},
    {"SENTQSL", &RecordBuffer::SENTQSL},     {"MANAGER", &RecordBuffer::MANAGER},
    {"QSLDATA", &RecordBuffer::QSLDATA},     {"COMMENTS", &RecordBuffer::COMMENTS},
    {"TAGFLAG", &RecordBuffer::TAGFLAG},     {"TAGMODE", &RecordBuffer::TAGMODE},
    {"TAGBAND", &RecordBuffer::TAGBAND},     {"PREFIX", &RecordBuffer::PREFIX},
    {"PRELIST", &RecordBuffer::PRELIST},     {"NAME", &RecordBuffer::NAME},
    {"CZONES", &RecordBuffer::CZONES},       {"DELETED", &RecordBuffer::DELETED},
    {"EFFDATE", &RecordBuffer::EFFDATE},     {"DELDATE", &RecordBuffer::DELDATE},
    {"MIXED", &RecordBuffer::MIXED},         {"PHONE", &RecordBuffer::PHONE},
    {"CW", &RecordBuffer::CW},               {"RTTY", &RecordBuffer::RTTY},
    {"MTRS160", &RecordBuffer::MTRS160},     {"MTRS80", &RecordBuffer::MTRS80},
    {"MTRS40", &RecordBuffer::MTRS40},       {"MTRS10", &RecordBuffer::MTRS10},
    {"MTRS6", &RecordBuffer::MTRS6},         {"OTHER", &RecordBuffer::OTHER},
    {"LATITUDE", &RecordBuffer::LATITUDE},   {"LONGITUDE", &RecordBuffer::LONGITUDE},
    {"HEADING", &RecordBuffer::HEADING},     {"NORTHSOUTH", &RecordBuffer::NORTHSOUTH},
    {"EASTWEST", &RecordBuffer::EASTWEST},   {"OPREFIX", &RecordBuffer::OPREFIX},
    {"ONUMBER", &RecordBuffer::ONUMBER},     {"ONAME", &RecordBuffer::ONAME},
    {"OZONE", &RecordBuffer::OZONE},         {"ODELETED", &RecordBuffer::ODELETED},
    {"OCOMMENTS", &RecordBuffer::OCOMMENTS}, {"OSUBALL", &RecordBuffer::OSUBALL},
    {"OSUB40", &RecordBuffer::OSUB40},       {"OSUB80", &RecordBuffer::OSUB80},
}};

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

}  // namespace

const store::Value* RecordBuffer::find(std::string_view name) const {
  if (name.size() > 3 && sameName(name.substr(0, 3), "M->")) name.remove_prefix(3);
  for (const auto& [variable, member] : kVariables)
    if (sameName(variable, name)) return &(this->*member);
  return nullptr;
}

store::Value* RecordBuffer::find(std::string_view name) {
  return const_cast<store::Value*>(std::as_const(*this).find(name));
}

}  // namespace talvo
