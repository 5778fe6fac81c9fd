// The rules that key, filter and condition texts may call by name.
#pragma once

namespace talvo {

class App;

// Registers RNDFREQ(frequency, decimals), FREQ2EDGE(frequency), MODE2FONE(mode) and
// MODECLASS(mode) with the expression engine.
void registerRuleFunctions(App& app);

}  // namespace talvo
