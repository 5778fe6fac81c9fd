// RNDFREQ and MODE2FONE called from key and filter texts.
#include <gtest/gtest.h>

#include "data/layouts.h"
#include "store/faults.h"
#include "support/station.h"

namespace talvo {
namespace {

TEST(RuleFunctions, KeyAndFilterTextsCallThem) {
  testing::Station s;
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaQso);
  // Three contacts, two in phone modes (SSB, AM) and one in CW, with each mode padded to the four
  // characters the field holds.
  const std::pair<double, const char*> contacts[] = {{14.195, "SSB "}, {7.010, "CW  "}, {3.790, "AM  "}};
  for (const auto& [band, mode] : contacts) {
    ws.appendBlank();
    ws.replace({{"Call", store::Value("W1AW")}, {"Band", store::Value(band)}, {"Mode", store::Value(mode)}});
  }
  // The key is text, so 3.790 rounds to " 3", and its leading space sorts it before " 7" and "14";
  // goTop therefore lands on the AM contact.
  ws.indexOn("RNDFREQ(Band,-1)+MODE2FONE(Mode)", s.app.files.XSCRAP);
  ws.goTop();
  EXPECT_EQ(ws.evaluate("RNDFREQ(Band,-1)+MODE2FONE(Mode)").text(), " 3Phone");
  // SSB and AM both map to 'Phone', so the CW contact is filtered out and the first visible record
  // is still the 3.790 one, which rounds to "3.8" with 0.
  ws.setFilter("MODE2FONE(Mode) = 'Phone'");
  EXPECT_EQ(ws.count(), 2u);
  ws.goTop();
  EXPECT_EQ(ws.evaluate("RNDFREQ(Band, 0)").text(), "3.8");
}

TEST(RuleFunctions, WrongArgumentsAreExpressionFaults) {
  testing::Station s;
  EXPECT_THROW(s.app.ws.evaluate("RNDFREQ('14', -1)"), store::ExpressionFault);
  EXPECT_THROW(s.app.ws.evaluate("MODE2FONE(14)"), store::ExpressionFault);
  // A call with no argument is only checked as the broader StoreFault.
  EXPECT_THROW(s.app.ws.evaluate("MODE2FONE()"), store::StoreFault);
}

}  // namespace
}  // namespace talvo
