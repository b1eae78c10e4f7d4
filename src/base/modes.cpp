/*
 * Holds the one process-wide TModes record, resets it to its declared defaults and names
 * interfaces by index.
 */
#include "base/modes.h"

namespace kyvor {

namespace {
TModes g_modes;
}

TModes& Modes() { return g_modes; }
void ResetModes() { g_modes = TModes{}; }

std::string IceInterfaceName(int index) {
  if (index < 0 || index >= static_cast<int>(kIceInterfaceNames.size())) return std::string();
  return kIceInterfaceNames[static_cast<std::size_t>(index)];
}

}  // namespace kyvor
