#pragma once
// The volume levels of the 設定 menu, in percent of full (the devices map
// them on a loudness-like curve), by the endings of their item names.
namespace tova {

struct VolumeLevel {
  const char* item;
  int percent;
};
inline constexpr VolumeLevel kVolumeLevels[] = {{"Loud", 100}, {"Medium", 60}, {"Soft", 30}};

}  // namespace tova
