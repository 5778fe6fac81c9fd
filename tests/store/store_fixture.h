// Shared fixture of the store tests: a temporary directory as drive C:, a workspace over it,
// and the QSO, COUNTRY, OBLAST and DXPREFIX layouts of the program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "support/temp_dir.h"
#include "platform/drives.h"
#include "store/dbf_table.h"
#include "store/file_io.h"
#include "store/memory_variables.h"
#include "store/workspace.h"

namespace talvo::store::testing {

// The station's layouts are the program's own, so the header sizes are proven on them.
using talvo::countryLayout;
using talvo::dxprefixLayout;
using talvo::oblastLayout;
using talvo::qsoLayout;

// One QSO as the tests write it.
struct Qso {
  std::string call, precall, special, zone;
  Date date;
  std::string time;
  double band = 0;
  std::string mode;
  bool confirm = false;
};

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    dir_ = temp_.path();
    platform::Drives::Config config;
    config.directories['C'] = dir_;
    config.defaultDrive = 'C';
    drives_ = std::make_unique<platform::Drives>(config);
    ws_ = std::make_unique<Workspace>(*drives_, &faults_);
    ws_->setVariables(&vars_);
    ws_->setToday([] { return Date::fromYmd(1991, 8, 5); });
  }
  ~StoreTest() override {
    ws_.reset();
  }

  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  std::string readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // A fresh QSO table in area 1 with the given contacts, in this record order.
  void makeQsoTable(const std::vector<Qso>& qsos, const std::string& name = "HAMQSO.DBF") {
    ws_->select(1);
    ws_->createTable(name, qsoLayout());
    ws_->use(name, "QSO");
    for (const Qso& q : qsos) addQso(q);
  }

  void addQso(const Qso& q) {
    ws_->appendBlank();
    ws_->replace({{"Call", Value(q.call)},
                  {"Precall", Value(q.precall)},
                  {"Special", Value(q.special)},
                  {"Qzone", Value(q.zone)},
                  {"Date", Value(q.date)},
                  {"Time", Value(q.time)},
                  {"Band", Value(q.band)},
                  {"Mode", Value(q.mode)},
                  {"Confirm", Value(q.confirm)}});
  }

  // The records of the selected area in the controlling order, as trimmed values of a field.
  std::vector<std::string> walk(const std::string& field) {
    std::vector<std::string> out;
    for (ws_->goTop(); !ws_->eof(); ws_->skip(1)) out.emplace_back(trimRight(ws_->fieldText(field)));
    return out;
  }
  std::vector<std::uint32_t> walkRecnos() {
    std::vector<std::uint32_t> out;
    for (ws_->goTop(); !ws_->eof(); ws_->skip(1)) out.push_back(ws_->recno());
    return out;
  }

  talvo::testing::TempDir temp_;
  std::filesystem::path dir_;
  std::unique_ptr<platform::Drives> drives_;
  FaultInjector faults_;
  MemoryVariables vars_;
  std::unique_ptr<Workspace> ws_;
};

inline Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

}  // namespace talvo::store::testing
