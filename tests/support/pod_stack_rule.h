#pragma once
// The pod's stack registers, as the test pods keep them: the top-of-stack
// registers (TOSU, TOSH, TOSL) show the level that the five level bits of the
// stack pointer (STKPTR) select, and a write of the low top-of-stack register
// stores the pod's PC into that level first. Each pod applies the rule to its
// own register file and stack after every register write of the host.
#include <cstdint>

#include "engine/target_state.h"

namespace kyvor::test {

struct TStackRegisterWrite {
  int Level = 0;            // the level the stack pointer selects
  bool StoresPc = false;    // the PC goes into that level
  bool ShowsLevel = false;  // the top-of-stack registers show that level
};

// What the host's write of register `address` does, with `stackPointer` the
// stack pointer after the write.
inline TStackRegisterWrite StackRegisterWrite(uint32_t address, uint8_t stackPointer) {
  const bool lowTop = address == uint32_t(reg::TOSL);
  return {stackPointer & 0x1F, lowTop, lowTop || address == uint32_t(reg::STKPTR)};
}

}  // namespace kyvor::test
