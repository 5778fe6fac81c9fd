// Every station setting with its type, width and installation default. The settings file
// restores over these, so a setting an older file lacks keeps its default.
#pragma once

#include <string>
#include <vector>

#include "data/award_constants.h"
#include "data/settings.h"
#include "store/value.h"

namespace talvo {

// Characters of a live link's address setting (host:port, or an IP address).
inline constexpr int kLinkAddressWidth = 40;

struct SettingDef {
  std::string name;
  store::ValueType type;
  int width;  // characters of a C setting, digits of an N setting
  store::Value installDefault;
};

// The value a setting gets at installation: the catalogue's default, except ZSET_GMT, which is
// the host's own offset from GMT at this moment, so that a new station logs UTC from its
// first contact on whatever time zone its machine runs.
store::Value installationDefault(const SettingDef& def);

// The whole catalogue, in the order the setup screens present the groups.
const std::vector<SettingDef>& settingsCatalog();
const SettingDef* findSetting(const std::string& name);

// Gives every setting its installation default. ZLASTLOG is STDATE as shown in the
// day/month/year order followed by 15 blanks; ZVERSION is left alone.
void setInstallationDefaults(Settings& settings, const AwardConstants& constants);

// Settings of older versions that must not be saved again.
const std::vector<std::string>& obsoleteSettings();

}  // namespace talvo
