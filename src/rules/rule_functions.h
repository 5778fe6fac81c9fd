// The rules that key, filter and condition texts may call by name.
#pragma once

namespace talvo {

class App;

// Registers RNDFREQ(frequency, decimals) and MODE2FONE(mode) with the expression engine.
void registerRuleFunctions(App& app);

}  // namespace talvo
