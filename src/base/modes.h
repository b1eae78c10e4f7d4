#pragma once
// Process-wide modes and link state, read by every layer.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kyvor {

struct TModes {
  int SimulatorMode = 1;       // 1 simulator, 0 emulator
  int DebugMode = 0;           // 1 debug, 0 edit
  int TargetRunning = 0;       // 1 while the target runs
  int IceInterfaceIndex = 0;   // the entry of kIceInterfaceNames chosen
  uint16_t LptPortAddress = 0x378;
  uint8_t PodState = 255;      // 0 pod open, 255 no pod or lost
  int PodlessMode = 0;
};

TModes& Modes();
void ResetModes();

// The interface list (the options dialog's Interface Mode and the window
// title name an interface by it), by IceInterfaceIndex; a parallel port's
// entry begins with its address in hex.
inline constexpr std::array<const char*, 5> kIceInterfaceNames = {"(none)", "378h (LPT1)", "3BCh",
                                                                  "278h", "USB"};
// The entry at `index`; empty outside the list.
std::string IceInterfaceName(int index);
// The interface list's entries that mean something of their own.
inline constexpr int kIceInterfaceNone = 0;
inline constexpr int kIceInterfaceUsb = 4;  // the others are parallel ports
static_assert(std::string_view(kIceInterfaceNames[kIceInterfaceNone]) == "(none)" &&
              std::string_view(kIceInterfaceNames[kIceInterfaceUsb]) == "USB");
// The pod is reached over USB.
inline bool UsbInterfaceChosen() { return Modes().IceInterfaceIndex == kIceInterfaceUsb; }
// The pod is reached through a parallel port (an entry between those two).
inline bool ParallelInterfaceChosen() {
  return Modes().IceInterfaceIndex > kIceInterfaceNone &&
         Modes().IceInterfaceIndex < kIceInterfaceUsb;
}
// No pod interface is chosen, and the pod is not left out on purpose.
inline bool NoPodInterfaceChosen() {
  return Modes().IceInterfaceIndex == kIceInterfaceNone && Modes().PodlessMode == 0;
}

}  // namespace kyvor
