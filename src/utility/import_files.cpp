#include "utility/import_files.h"

#include "data/app.h"

namespace talvo {

void IMPFILES(App&, bool&, bool&) {}

}  // namespace talvo
