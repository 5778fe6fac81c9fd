// DXCC submissions: which awards and endorsements are due (STICKER1, STICKER2 and the Five
// Band rule), the choice among them (DSUBMIT), the cards of each category (SUBDXCC), the
// ARRL application with its card list (PRDXCC), the Five Band application with its cover
// page and band lists (SUB5BDXCC, PRCOVER5B, PR254), and the recording once the operator
// accepts the printout. Only what an accepted application changed is ever recorded: the
// award numbers "     ?" and submission dates a category would set wait with it and are
// written together with its countries' submitted flags after OKAWARD.
#pragma once

#include "store/date.h"

namespace talvo {

class App;

// True when a submission is due for a category with CONFIRMED confirmed and SUBMITTED
// submitted countries, last submitted on DATED (empty: never, taken as long ago), today being
// TODAY. STICKER1: Mixed, Phone, CW, RTTY, 10 m; STICKER2: 160, 80, 40, 6 m.
bool STICKER1(long confirmed, long submitted, const store::Date& dated, const store::Date& today);
bool STICKER2(long confirmed, long submitted, const store::Date& dated, const store::Date& today);

// "S   Submit DXCC Awards".
void DSUBMIT(App& app);

// The postal address and telephone number of the awards desk printed on the forms.
inline constexpr const char* kAwardsDeskAddress = "ARRL DXCC Desk, 225 Main Street, Newington, CT 06111 USA";
inline constexpr const char* kAwardsDeskPhone = "(860) 594-0200";

}  // namespace talvo
