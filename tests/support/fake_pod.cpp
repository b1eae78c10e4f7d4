/*
 * Stands in for the debug pod: each Pod call is recorded as a text line in `calls`, with its
 * arguments in uppercase hex, and acts on in-memory registers, program words, the PC, the cycle
 * counter and a call stack. Register writes keep the stack and the top-of-stack bytes in step by
 * the rule from StackRegisterWrite. Tests set the public answers (control, chipId, halted,
 * haltAnswers, statusFails) before the code under test runs, then inspect `calls`, count and
 * indexOf.
 */
#include "support/fake_pod.h"

#include <cstdio>

#include "engine/target_state.h"
#include "support/pod_stack_rule.h"

namespace kyvor::test {

std::string FakePod::hex(uint32_t value) {
  char b[16];
  // Gives uppercase hex with no leading zeros and no prefix, so 255 is "FF" and 0 is "0"; the call
  // lines are built from this form.
  std::snprintf(b, sizeof b, "%X", value);
  return b;
}

namespace {
std::string Hex(uint32_t v) { return FakePod::hex(v); }
constexpr uint32_t kTosU = reg::TOSU, kStackPointer = reg::STKPTR;
}  // namespace

// Every one of the 16 breakpoint slots starts at 0xFFFFF until PodWriteBreakpoints replaces the
// array.
FakePod::FakePod() { breakpoints.fill(0xFFFFF); }

int FakePod::count(const std::string& prefix) const {
  int n = 0;
  // Matches by prefix, so count("PodStep") counts both "PodStep 1" and "PodStep 3".
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

int FakePod::indexOf(const std::string& call) const {
  // The first exact match wins; -1 when the call was never made.
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == call) return int(i);
  return -1;
}

bool FakePod::PodWriteRegister(uint32_t address, uint8_t value) {
  calls.push_back("PodWriteRegister " + Hex(address) + "=" + Hex(value));
  auto m = writeMask.find(address);
  // A mask set for the address keeps only its bits, so value 0xFF under mask 0x1F stores 0x1F.
  memory[address] = m == writeMask.end() ? value : uint8_t(value & m->second);
  const TStackRegisterWrite w = StackRegisterWrite(address, memory[kStackPointer]);
  // Writing a level that stores the PC grows the stack to that level if needed and records the
  // current pc at index Level-1.
  if (w.StoresPc && w.Level >= 1) {
    if (stack.size() < size_t(w.Level)) stack.resize(size_t(w.Level));
    stack[size_t(w.Level) - 1] = pc;
  }
  if (w.ShowsLevel) {
    const uint32_t shown =
        w.Level >= 1 && size_t(w.Level) <= stack.size() ? stack[size_t(w.Level) - 1] : 0;
    // The shown level is spread over three bytes from TOSU up, high byte first: 0x012345 gives
    // 0x01, 0x23, 0x45; a level outside the recorded stack shows 0.
    for (uint32_t k = 0; k < 3; ++k) memory[kTosU + k] = uint8_t(shown >> (16 - 8 * k));
  }
  return true;
}

uint8_t FakePod::PodReadRegister(uint32_t address) {
  calls.push_back("PodReadRegister " + Hex(address));
  auto it = memory.find(address);
  return it == memory.end() ? 0 : it->second;
}

bool FakePod::PodReadDataMemory(uint32_t start, uint32_t length, uint8_t* dest) {
  calls.push_back("PodReadDataMemory " + Hex(start) + "," + Hex(length));
  for (uint32_t i = 0; i < length; ++i) {
    auto it = memory.find(start + i);
    dest[i] = it == memory.end() ? 0 : it->second;
  }
  return true;
}

uint8_t FakePod::PodReadControl() {
  calls.push_back("PodReadControl");
  return control;
}

bool FakePod::PodWriteControl(uint8_t value) {
  calls.push_back("PodWriteControl " + Hex(value));
  control = value;
  return true;
}

uint16_t FakePod::PodReadProgramWord(uint32_t address) {
  calls.push_back("PodReadProgramWord " + Hex(address));
  auto it = program.find(address);
  return it == program.end() ? 0 : it->second;
}

bool FakePod::PodWriteProgramWord(uint32_t address, uint16_t word) {
  calls.push_back("PodWriteProgramWord " + Hex(address) + "=" + Hex(word));
  program[address] = word;
  return true;
}

uint32_t FakePod::PodReadPC() {
  calls.push_back("PodReadPC");
  return pc;
}

bool FakePod::PodWritePC(uint32_t value) {
  calls.push_back("PodWritePC " + Hex(value));
  pc = value;
  return true;
}

bool FakePod::PodReadCycles(uint16_t& high, uint16_t& low) {
  calls.push_back("PodReadCycles");
  high = cyclesHigh;
  low = cyclesLow;
  return true;
}

bool FakePod::PodWriteCycles(uint16_t high, uint16_t low) {
  calls.push_back("PodWriteCycles " + Hex(high) + "," + Hex(low));
  cyclesHigh = high;
  cyclesLow = low;
  return true;
}

bool FakePod::PodReadStack(int depth, std::vector<uint32_t>& levels) {
  calls.push_back("PodReadStack " + std::to_string(depth));
  // A depth of 0 or below gives an empty list; levels beyond the recorded stack read as 0.
  levels.assign(size_t(depth > 0 ? depth : 0), 0);
  for (size_t i = 0; i < levels.size() && i < stack.size(); ++i) levels[i] = stack[i];
  return true;
}

bool FakePod::PodEnterReset() {
  calls.push_back("PodEnterReset");
  return true;
}
bool FakePod::PodLeaveReset() {
  calls.push_back("PodLeaveReset");
  return true;
}
bool FakePod::PodRunFree() {
  calls.push_back("PodRunFree");
  return true;
}
bool FakePod::PodRunWithBreakpoints() {
  calls.push_back("PodRunWithBreakpoints");
  return true;
}
bool FakePod::PodStopTarget() {
  calls.push_back("PodStopTarget");
  return true;
}
bool FakePod::PodStep(int count) {
  calls.push_back("PodStep " + std::to_string(count));
  steps.push_back(count);
  // The hook runs after the call is recorded, so it already finds this step in `calls` and
  // `steps`.
  if (onStep) onStep(count);
  return true;
}
void FakePod::PodSetStopBit() { calls.push_back("PodSetStopBit"); }

bool FakePod::PodIsHalted(bool& failed) {
  calls.push_back("PodIsHalted");
  // A failing status wins over everything; otherwise queued answers are used front first, and
  // `halted` answers once the queue is empty.
  failed = statusFails;
  if (statusFails) return false;
  if (haltAnswers.empty()) return halted;
  const bool h = haltAnswers.front();
  haltAnswers.pop_front();
  return h;
}

bool FakePod::PodWriteBreakpoints(const std::array<uint32_t, 16>& addresses) {
  calls.push_back("PodWriteBreakpoints");
  breakpoints = addresses;
  ++breakpointWrites;
  return true;
}

bool FakePod::PodWriteWatch(uint8_t mask, uint8_t data, uint16_t address) {
  calls.push_back("PodWriteWatch " + Hex(mask) + "," + Hex(data) + "," + Hex(address));
  return true;
}

int FakePod::PodReadChipId(uint16_t& id) {
  calls.push_back("PodReadChipId");
  // The id is set whatever chipIdResult says, so a test can give an id together with a failing
  // result.
  id = chipId;
  return chipIdResult;
}

bool FakePod::PodAccessGate(bool open) {
  calls.push_back(std::string("PodAccessGate ") + (open ? "1" : "0"));
  return true;
}
bool FakePod::PodSessionBegin() {
  calls.push_back("PodSessionBegin");
  return true;
}
bool FakePod::PodSessionEnd() {
  calls.push_back("PodSessionEnd");
  return true;
}

}  // namespace kyvor::test
