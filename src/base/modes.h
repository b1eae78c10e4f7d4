#pragma once
// Process-wide modes and link state, read by every layer.
#include <cstdint>

namespace kyvor {

struct TModes {
  int SimulatorMode = 1;       // 1 simulator, 0 emulator
  int DebugMode = 0;           // 1 debug, 0 edit
  int TargetRunning = 0;       // 1 while the target runs
  int IceInterfaceIndex = 0;   // "(none)", "378h (LPT1)", "3BCh", "278h", "USB" by index 0 to 4
  uint16_t LptPortAddress = 0x378;
  uint8_t PodState = 255;      // 0 pod open, 255 no pod or lost
  int PodlessMode = 0;
};

TModes& Modes();
void ResetModes();

// The interface list's entries that mean something of their own.
inline constexpr int kIceInterfaceNone = 0;  // "(none)"
inline constexpr int kIceInterfaceUsb = 4;   // "USB"; the others are parallel ports
// The pod is reached over USB.
inline bool UsbInterfaceChosen() { return Modes().IceInterfaceIndex == kIceInterfaceUsb; }
// The pod is reached through a parallel port ("378h (LPT1)", "3BCh", "278h").
inline bool ParallelInterfaceChosen() {
  return Modes().IceInterfaceIndex > kIceInterfaceNone &&
         Modes().IceInterfaceIndex < kIceInterfaceUsb;
}
// No pod interface is chosen, and the pod is not left out on purpose.
inline bool NoPodInterfaceChosen() {
  return Modes().IceInterfaceIndex == kIceInterfaceNone && Modes().PodlessMode == 0;
}

}  // namespace kyvor
