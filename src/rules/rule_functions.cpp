#include "rules/rule_functions.h"

#include <cmath>
#include <span>

#include "data/app.h"
#include "rules/band_rules.h"
#include "rules/mode_table.h"

namespace talvo {

// An argument of the wrong kind makes the value accessor throw; the expression engine turns
// that into an expression fault naming the function.
void registerRuleFunctions(App& app) {
  app.functions.add("RNDFREQ", 2, 2, [](std::span<const store::Value> args) {
    return store::Value(RNDFREQ(args[0].number(), static_cast<int>(std::trunc(args[1].number()))));
  });
  app.functions.add("FREQ2EDGE", 1, 1,
                    [](std::span<const store::Value> args) { return store::Value(FREQ2EDGE(args[0].number())); });
  app.functions.add("MODE2FONE", 1, 1,
                    [](std::span<const store::Value> args) { return store::Value(MODE2FONE(args[0].text())); });
  app.functions.add("MODECLASS", 1, 1,
                    [](std::span<const store::Value> args) { return store::Value(MODECLASS(args[0].text())); });
}

}  // namespace talvo
