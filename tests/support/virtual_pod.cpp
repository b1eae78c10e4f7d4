/*
 * Emulates the pod at the far end of the link. TVirtualPod keeps program memory, its byte tables
 * and a simulated target (a TCpuCore over TTargetState), and it decodes every host packet into at
 * most one queued reply, which the next HostReceive must collect. HostSend first lets a
 * free-running target use its instruction budget, then process either continues an open block
 * transfer or dispatches on the command byte. Breaches of the protocol go to violation and get no
 * reply. TVirtualPodTransport binds an open handle to a pod, and TVirtualPodEnumerator maps bulk
 * and HID slot numbers to pods, to stranger devices or to a fallback enumerator.
 */
#include "support/virtual_pod.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "chip/chipconfig.h"
#include "link/pod_command_set.h"
#include "link/pod_protocol.h"
#include "support/pod_stack_rule.h"

namespace kyvor::test {

// Gives upper-case two-digit bytes separated by single blanks, so {0xA5, 0x00} gives "A5 00";
// empty input gives an empty string.
std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
    s += b;
  }
  return s;
}

namespace {

using podcmd::Ack;
using podcmd::BlockAck;
namespace pc = podcmd;
// Sent in place of the right first byte when a wrong-acknowledge fault applies or a refused
// register is written.
constexpr uint8_t kWrongAck = 0x5A;
// Data addresses below this reach the target's register file; from here up lie the pod's own
// tables in tables_.
constexpr uint32_t kTables = 0x1000;
// Word addresses are masked with kProgramWords - 1, so this must stay a power of two.
constexpr uint32_t kProgramWords = 0x10000;

// The pod tables, as byte addresses.
// The top-of-stack registers and the stack pointer; the table latch.
constexpr uint32_t kTosU = reg::TOSU, kTosH = reg::TOSH, kTosL = reg::TOSL,
                   kStackPointer = reg::STKPTR, kLatchHigh = reg::TBLDH, kLatchLow = reg::TBLDL;
// Table layout in bytes: 16 breakpoints of 3 bytes, 16 history PCs of 3 bytes, the step count
// byte, the cycle counter in 4 bytes (high first), the chip id in 2 bytes, the PC in 3 bytes and
// the variant byte.
constexpr uint32_t kBreakpoints = 0x1000, kHistory = 0x1030, kStepCount = 0x1060, kCycles = 0x1061,
                   kChipId = 0x1065, kPc = 0x106B, kVariant = 0x106E;

std::string Hex(const std::vector<uint8_t>& bytes) { return HexBytes(bytes); }

// Takes the three bytes as a 22-bit value (the top two bits of the first byte are dropped) and
// halves it. Bytes 00 02 00 give 0x200 >> 1 = 0x100, and bit 0 of the last byte is shifted away.
uint32_t HeaderAddress(const uint8_t* h) {
  return (((uint32_t(h[0]) & 0x3F) << 16 | uint32_t(h[1]) << 8 | h[2]) >> 1);
}

// Reads three bytes big-endian, so 00 01 00 gives 256.
uint32_t Length(const uint8_t* l) { return uint32_t(l[0]) << 16 | uint32_t(l[1]) << 8 | l[2]; }

}  // namespace

// The instruction table is loaded before the core is built over it, and resetTarget then leaves
// the target as a reset would. Each breakpoint entry starts as bytes 0F FF FF (0x0F when k % 3 is
// 0), so Breakpoints() reads 0x0FFFFF for every slot.
TVirtualPod::TVirtualPod(TFraming framing) : framing_(framing), program_(kProgramWords, 0) {
  table_.LoadFull();
  core_ = std::make_unique<TCpuCore>(target_, table_);
  target_.SetProgramWords(TTargetState::kProgramCells);
  target_.SetMirrorPc(true);
  resetTarget();
  for (uint32_t k = 0; k < 16 * 3; ++k) tables_[kBreakpoints - kTables + k] = k % 3 ? 0xFF : 0x0F;
}

// Depends only on the framing. Bulk gives endpoints and packet sizes; HID gives 65-byte reports,
// which are one report-id byte plus the 64-byte payload HostSend expects.
TPodDeviceDescriptor TVirtualPod::Descriptor() const {
  TPodDeviceDescriptor d;
  if (framing_ == TFraming::Bulk) {
    d.Vendor = 0x0547;
    d.Product = 0x1003;
    d.Version = 0x0100;
    d.InEndpoint = 0x81;
    d.OutEndpoint = 0x01;
    d.InPacketSize = InPacketSize;
    d.OutPacketSize = 64;
  } else {
    d.Vendor = 0x04D9;
    d.Product = 0x2009;
    d.Version = 0x0727;
    d.InputReportLength = 65;
    d.OutputReportLength = 65;
  }
  return d;
}

// ---------------------------------------------------------------------------
// Memory map
// ---------------------------------------------------------------------------

void TVirtualPod::SetProgramWord(uint32_t word, uint16_t value) {
  // Wraps at 64K words. Only words inside the target's program cells are copied into the core's
  // opcodes, so a host write there changes what the core executes.
  word &= kProgramWords - 1;
  program_[word] = value;
  if (word < uint32_t(TTargetState::kProgramCells)) target_.Cell(word).Opcode = value;
}

// Word `at + i` gets words[i], with the same wrap and mirroring as SetProgramWord.
void TVirtualPod::LoadProgram(uint32_t at, const std::vector<uint16_t>& words) {
  for (size_t i = 0; i < words.size(); ++i) SetProgramWord(at + uint32_t(i), words[i]);
}

// A data-space byte as a host read would see it, stuck-bit faults included.
uint8_t TVirtualPod::DataByte(uint32_t address) const { return readByte(address, true); }

// Keeps the value a register had before its first host change since the target last ran. If the
// register is back at that value, the entry is dropped: 05 → 07 keeps {a: 05}, and a later write
// of 05 erases it.
void TVirtualPod::noteHostChange(uint32_t a, uint8_t before) {
  const auto kept = hostChanged_.try_emplace(a, before).first;
  if (target_.ReadRegister(int(a)) == kept->second) hostChanged_.erase(kept);
}

// Called before the target executes. Pending host changes move into changedUnderTarget_, where a
// later write-back no longer erases them.
void TVirtualPod::targetRunsOn() {
  for (const auto& [a, before] : hostChanged_) changedUnderTarget_.insert(a);
  hostChanged_.clear();
}

// The union goes through std::set, so the result is sorted and has no duplicates.
std::vector<uint32_t> TVirtualPod::RegistersChangedByHost() const {
  std::set<uint32_t> all = changedUnderTarget_;
  for (const auto& [a, before] : hostChanged_) all.insert(a);
  return std::vector<uint32_t>(all.begin(), all.end());
}

void TVirtualPod::ForgetHostChanges() {
  hostChanged_.clear();
  changedUnderTarget_.clear();
}

// Byte 2w is the high byte of word w and byte 2w+1 its low byte, with stuck program bits applied.
std::vector<uint8_t> TVirtualPod::ProgramBytes(uint32_t at, size_t n) const {
  std::vector<uint8_t> v;
  for (size_t i = 0; i < n; ++i) v.push_back(readByte(at + uint32_t(i), false));
  return v;
}

// Decodes the table as 16 big-endian three-byte addresses, so host writes into the table area show
// up here.
std::array<uint32_t, 16> TVirtualPod::Breakpoints() const {
  std::array<uint32_t, 16> list{};
  for (size_t k = 0; k < 16; ++k) {
    const uint8_t* b = &tables_[kBreakpoints - kTables + 3 * k];
    list[k] = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
  }
  return list;
}

// In data space, registers come first, then the tables. The PC history, cycles, PC, chip id and
// variant are read live from the target or from variant_ rather than from the table bytes, and
// addresses past the tables read 0. The stuck mask is ORed into program bytes and register bytes
// only, never into table bytes.
uint8_t TVirtualPod::readByte(uint32_t a, bool data) const {
  const TPodFaults::TStuckBits& stuck = data ? Faults.StuckRegister : Faults.StuckProgramByte;
  const uint8_t stuckMask = int64_t(a) == stuck.Address ? stuck.Mask : 0;
  if (!data) {
    const uint16_t w = program_[(a >> 1) & (kProgramWords - 1)];
    return uint8_t(((a & 1) ? uint8_t(w) : uint8_t(w >> 8)) | stuckMask);
  }
  if (a < kTables) return uint8_t(target_.ReadRegister(int(a)) | stuckMask);
  if (a >= kTables + tables_.size()) return 0;
  // Entry k takes three bytes, high first. Address kHistory+4 is entry 1, byte 1: shift 8 gives
  // that PC's middle byte.
  if (a >= kHistory && a < kHistory + 48) {
    const uint32_t k = (a - kHistory) / 3, byte = (a - kHistory) % 3;
    const uint32_t pc = target_.PcHistoryAt(int(k));
    return uint8_t(pc >> (8 * (2 - byte)));
  }
  // kCycles is the counter's top byte (shift 24) and kCycles+3 its low byte.
  if (a >= kCycles && a < kCycles + 4)
    return uint8_t(target_.Cycles() >> (8 * (3 - (a - kCycles))));
  if (a >= kPc && a < kPc + 3) return uint8_t(target_.GetPC() >> (8 * (2 - (a - kPc))));
  if (a == kChipId || a == kChipId + 1) {
    // A sleeping emulator chip does not give its id.
    const TChipConfig& chip = Chip();
    // With ChipIdFromChip set and the selected chip listing at least one simulator IC, the first
    // listed id is given; otherwise the ChipId field is used.
    const uint16_t own = ChipIdFromChip && chip.SimIcCount > 0 ? chip.SimIcList[0] : ChipId;
    const uint16_t id = target_.SleepFlag ? 0 : own;
    return a == kChipId ? uint8_t(id >> 8) : uint8_t(id);
  }
  if (a == kVariant) return uint8_t(variant_);
  return tables_[a - kTables];
}

// A program write replaces one byte of a word (odd address: low byte, even address: high byte) and
// goes through SetProgramWord, so the core sees it.
void TVirtualPod::writeByte(uint32_t a, uint8_t v, bool data) {
  if (!data) {
    const uint32_t w = (a >> 1) & (kProgramWords - 1);
    const uint16_t old = program_[w];
    SetProgramWord(w, (a & 1) ? uint16_t((old & 0xFF00) | v) : uint16_t((old & 0x00FF) | v << 8));
    return;
  }
  // The written register and the three top-of-stack registers are sampled first, because the stack
  // rule can change all of them. After the model write, the rule may store the PC into the
  // selected level and reload the top of stack from it; each of the four registers is then checked
  // for host-change tracking.
  if (a < kTables) {
    const uint32_t touched[] = {a, kTosU, kTosH, kTosL};
    uint8_t before[4];
    for (size_t i = 0; i < 4; ++i) before[i] = target_.ReadRegister(int(touched[i]));
    target_.WriteRegisterModel(int(a), v);
    const TStackRegisterWrite w = StackRegisterWrite(a, target_.ReadRegister(int(kStackPointer)));
    if (w.StoresPc) target_.SetStackEntry(w.Level, target_.GetPC());
    if (w.ShowsLevel) target_.WriteTopOfStack(target_.GetStackEntry(w.Level));
    for (size_t i = 0; i < 4; ++i) noteHostChange(touched[i], before[i]);
    return;
  }
  if (a >= kTables + tables_.size()) return;
  // Patches one byte of the counter and skips tables_. Writing 0x12 at kCycles+2 into 0x00345678
  // gives shift 8 and the result 0x00341278.
  if (a >= kCycles && a < kCycles + 4) {
    const int shift = 8 * (3 - int(a - kCycles));
    const uint32_t c = (target_.Cycles() & ~(0xFFu << shift)) | (uint32_t(v) << shift);
    target_.SetCycleCounter(uint16_t(c >> 16), uint16_t(c));
    return;
  }
  // The PC is patched byte by byte in the same way, high byte at kPc, and is not kept in tables_.
  if (a >= kPc && a < kPc + 3) {
    const int shift = 8 * (2 - int(a - kPc));
    target_.SetProgramCounter((target_.GetPC() & ~(0xFFu << shift)) | (uint32_t(v) << shift));
    return;
  }
  // A variant write reloads the instruction table if the variant changed, and it also lands in the
  // table bytes, although reads answer from variant_.
  if (a == kVariant) setVariant(v);
  tables_[a - kTables] = v;
}

// Control bit 0x08 selects data (register) space; without it, accesses go to program memory.
bool TVirtualPod::registerSpace() const { return control_ & 0x08; }

// Variant 1 loads the reduced table and any other value loads the full one. Setting the same
// variant again skips the reload.
void TVirtualPod::setVariant(int variant) {
  if (variant == variant_) return;
  variant_ = variant;
  if (variant == 1)
    table_.LoadReduced();
  else
    table_.LoadFull();
}

// ---------------------------------------------------------------------------
// The target
// ---------------------------------------------------------------------------

void TVirtualPod::resetTarget() {
  // Restores the target's start state for the selected chip's stack depth. Only the pending host
  // changes are cleared; changedUnderTarget_ survives a reset.
  target_.SetStackDepth(Chip().StackDepth);
  target_.ClearRegisters();
  target_.ClearStack();
  target_.SetCycleCounter(0, 0);
  target_.SetProgramCounter(0);
  target_.SleepFlag = target_.IdleFlag = 0;
  target_.ClearTwoWordState();
  target_.ClearPcHistory();
  target_.TimerPrescaleCount = 0;
  target_.TimerEdgeFlag = 0;
  running_ = false;
  hostChanged_.clear();
}

// Bit 0x02 low holds the target in reset, and only the falling edge resets it, so holding the bit
// low does not reset again. With 0x02 high, bit 0x04 runs the target: 0x06 runs free, advancing in
// HostSend before each later packet, while 0x26 executes one step at once.
void TVirtualPod::writeControl(uint8_t v) {
  const uint8_t old = control_;
  control_ = v;
  if (!(v & 0x02)) {
    if (old & 0x02) resetTarget();  // held in reset
    running_ = false;
    return;
  }
  running_ = (v & 0x04) != 0;
  if (running_ && (v & 0x20)) runStep();
}

// Bit 0x40 arms the breakpoint table, so a PC equal to any of the 16 entries stops the target. Bit
// 0x80 stops it whenever bit 7 of the stack pointer is set.
bool TVirtualPod::stopsAt(uint32_t pc) const {
  if (control_ & 0x40) {
    for (uint32_t a : Breakpoints())
      if (a == pc) return true;
  }
  return (control_ & 0x80) && (target_.ReadRegister(int(kStackPointer)) & 0x80);
}

// A step runs whole instructions until the step counter (the cycle counter's
// low byte) reaches the step count, an armed breakpoint or a sleeping core.
void TVirtualPod::runStep() {
  // due is the distance, modulo 256, from the counter's low byte to the step count: step count
  // 0x05 with low byte 0x03 gives 2, and equal values give 256 rather than 0. The loop is capped
  // at 1024 instructions. On sleep or idle it returns with running_ still set, so status reads
  // keep reporting a running target.
  targetRunsOn();
  const uint32_t start = target_.Cycles();
  uint32_t due = (uint32_t(tables_[kStepCount - kTables]) - (start & 0xFF)) & 0xFF;
  if (due == 0) due = 256;
  for (int i = 0; i < 1024 && running_; ++i) {
    core_->CheckInterrupt();
    if (target_.SleepFlag || target_.IdleFlag) return;  // runs on until halted
    core_->ExecuteOne();
    ++executed_;
    // Compares the cycles used since the start, so an instruction of several cycles can go past
    // due.
    if (target_.Cycles() - start >= due || stopsAt(target_.GetPC())) running_ = false;
  }
}

// A free run, in the order of the simulator's run: the instruction, then the
// interrupt check, then the stop tests. SLP halts the pod.
void TVirtualPod::runFree(int budget) {
  // Each pass executes one instruction unless the core sleeps or idles, and the interrupt check
  // runs either way. budget caps the instructions per packet. Unlike runStep, entering sleep ends
  // the run.
  targetRunsOn();
  for (int i = 0; i < budget && running_; ++i) {
    if (!target_.SleepFlag && !target_.IdleFlag) {
      core_->ExecuteOne();
      ++executed_;
    }
    core_->CheckInterrupt();
    if (stopsAt(target_.GetPC()) || target_.SleepFlag) running_ = false;
  }
}

// ---------------------------------------------------------------------------
// The wire
// ---------------------------------------------------------------------------

size_t TVirtualPod::chunk() const {
  // A block transfer moves at most 64 bytes per packet; over bulk it is also limited by
  // InPacketSize.
  return framing_ == TFraming::Hid ? 64 : std::min<size_t>(InPacketSize, 64);
}

// HID output must be 65 bytes with report id 0; the id is stripped and the 64-byte payload goes
// on. A packet sent while a reply is unread is a violation, the old reply is dropped and the new
// packet is still processed. From packet SilentFromPacket on, packets are taken but never
// answered.
bool TVirtualPod::HostSend(const uint8_t* data, size_t n) {
  if (Faults.Unplugged) return false;
  const uint8_t* p = data;
  if (framing_ == TFraming::Hid) {
    if (n != 65 || data[0] != 0) {
      violation("HID output report of " + std::to_string(n) + " bytes, id " +
                std::to_string(n ? data[0] : -1));
      return false;
    }
    p = data + 1;
    n = 64;
  }
  if (replyPending_) violation("a new packet before the reply was read");
  replyPending_ = false;
  ++packets_;
  if (Faults.SilentFromPacket > 0 && packets_ >= Faults.SilentFromPacket) return true;
  // The free-running target advances before decoding, so a read in this packet sees the state
  // after that budget.
  if (running_ && !(control_ & 0x20)) runFree(InstructionsPerPacket);
  process(p, n);
  return true;
}

// Without a pending reply, the host's whole time-out passes on Clock() and the read fails.
bool TVirtualPod::HostReceive(uint8_t* data, size_t n, int timeoutMs) {
  if (Faults.Unplugged) return false;
  if (!replyPending_) {
    // Nothing to answer: the host waits out its time-out.
    Clock().sleepFor(std::chrono::milliseconds(timeoutMs));
    return false;
  }
  replyPending_ = false;
  // The reply, at most 64 bytes, is copied into hidReport_, and that report is sent behind report
  // id 0.
  if (framing_ == TFraming::Hid) {
    if (n != 65) {
      violation("HID input report of " + std::to_string(n) + " bytes");
      return false;
    }
    std::copy(reply_.begin(), reply_.begin() + long(std::min<size_t>(reply_.size(), 64)),
              hidReport_.begin());
    data[0] = 0;
    std::copy(hidReport_.begin(), hidReport_.end(), data + 1);
    return true;
  }
  // A bulk read must ask for exactly the reply's length.
  if (n != reply_.size()) {
    violation("read of " + std::to_string(n) + " bytes, the reply has " +
              std::to_string(reply_.size()) + " (" + Hex(reply_) + ")");
    return false;
  }
  std::copy(reply_.begin(), reply_.end(), data);
  return true;
}

// The host's packet must carry `want` bytes: exactly over bulk, at least
// (within the report) over HID.
bool TVirtualPod::need(const uint8_t* p, size_t have, size_t want) {
  // Counts and logs only the bytes the command uses. Over HID the rest of the report must be zero:
  // a three-byte WriteControl in a 64-byte payload logs 3 bytes and checks the other 61. Callers
  // send no reply when this fails.
  const bool ok = framing_ == TFraming::Hid ? want <= have : want == have;
  hostBytes_ += std::min(have, want);
  if (framing_ == TFraming::Hid && ok &&
      std::any_of(p + want, p + have, [](uint8_t b) { return b != 0; }))
    violation("command " + Hex({p[0]}) + ": unused bytes of the report are not zero");
  if (Logging) Log.push_back({true, std::vector<uint8_t>(p, p + std::min(have, want))});
  if (!ok)
    violation("command " + Hex({p[0]}) + " of " + std::to_string(have) + " bytes, " +
              std::to_string(want) + " expected");
  return ok;
}

// Only acknowledged replies can get kWrongAck as their first byte, and only from packet
// WrongAckFromPacket on. Any earlier unread reply is replaced.
void TVirtualPod::reply(std::vector<uint8_t> bytes, bool acknowledged) {
  if (acknowledged && Faults.WrongAckFromPacket > 0 && packets_ >= Faults.WrongAckFromPacket &&
      !bytes.empty())
    bytes[0] = kWrongAck;
  if (Logging) Log.push_back({false, bytes});
  replyBytes_ += bytes.size();
  reply_ = std::move(bytes);
  replyPending_ = true;
}

// The chunk a block read asks for (A3 program or data memory, AB the
// writer's image, B7 the target chip).
void TVirtualPod::readChunk(const uint8_t* p, size_t n) {
  // Each one-byte chunk command returns the next min(rest, chunk()) bytes: a 200-byte read over
  // HID answers 64, 64, 64 and then 8 and closes the block. Image and chip reads come from
  // writerByte.
  if (!need(p, n, 1)) return;
  const size_t len = std::min<size_t>(blockRest_, chunk());
  std::vector<uint8_t> out;
  for (size_t i = 0; i < len; ++i) {
    const uint32_t a = blockAddress_ + uint32_t(i);
    out.push_back(block_ == TBlock::Read ? readByte(a, blockData_) : writerByte(a));
  }
  blockAddress_ += uint32_t(len);
  blockRest_ -= uint32_t(len);
  if (blockRest_ == 0) block_ = TBlock::None;
  reply(out, false);
}

// An open block write takes the next packet whole as data, whatever its first byte. An open read
// continues only on its own chunk code, and any other command ends the block before it is decoded.
void TVirtualPod::process(const uint8_t* p, size_t n) {
  if (block_ == TBlock::Write) return blockData(p, n);
  if (block_ == TBlock::ImageWrite) return imageData(p, n);
  if ((block_ == TBlock::Read && p[0] == pc::BlockChunk.Code) ||
      (block_ == TBlock::ImageRead && p[0] == pc::ImageChunk.Code) ||
      (block_ == TBlock::ChipRead && p[0] == pc::ChipChunk.Code))
    return readChunk(p, n);
  block_ = TBlock::None;
  // Test commands are matched before the switch, so they win over any case with the same first
  // byte.
  if (testCommand(p, n)) return;
  switch (p[0]) {
    case pc::Ping.Code:  // ping (A5 00) and the close report (A5 12 00)
      // The close report takes three bytes and a plain ping takes two.
      if (need(p, n, p[1] == pc::CloseReport.Sub ? 3 : 2)) reply({Ack}, true);
      return;
    case pc::WriteControl.Code:
      if (!need(p, n, 3)) return;
      // Takes three bytes, but only p[1] is used.
      writeControl(p[1]);
      return reply({Ack}, true);
    case pc::ReadControl.Code:
      if (need(p, n, 1)) reply({Ack, control_}, true);
      return;
    case pc::ReadStatus.Code:
      // Status bit 0x04 mirrors running_.
      if (need(p, n, 1)) reply({Ack, uint8_t(running_ ? 0x04 : 0x00)}, true);
      return;
    case pc::Memory.Code: return memoryCommand(p, n);
    case pc::BlockWrite.Code:
    case pc::SbmBlockWrite.Code: return blockCommand(p, n);
    case pc::SessionBegin.Code:  // access session begin (02) / end (03)
      if (!need(p, n, 2)) return;
      if (p[1] == pc::SessionBegin.Sub) ++sessions_;
      // Both sub codes get Ack 0 as an unacknowledged reply, so the wrong-acknowledge fault never
      // applies to it; only a begin is counted.
      return reply({Ack, 0}, false);
    case pc::AccessGate.Code:  // access gate: B5 04 0 opens, B5 04 1 closes
      // serviceCommand gets the first claim on this code. Otherwise p[2] 0 opens the gate, any
      // other value closes it, and any other sub byte is acknowledged without a change.
      if (serviceCommand(p, n)) return;
      if (!need(p, n, 3)) return;
      if (p[1] == pc::AccessGate.Sub) gateOpen_ = p[2] == 0;
      return reply({Ack}, true);
    case pc::Stack.Code: {
      if (!need(p, n, 2)) return;
      std::vector<uint8_t> out;
      // Levels 1 to p[1], three bytes each, high byte first; a depth of 0 gives an empty reply.
      for (int i = 1; i <= p[1]; ++i) {
        const uint32_t v = target_.GetStackEntry(i);
        out.insert(out.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
      }
      // The stack is read through the table latch registers.
      const uint8_t high = target_.ReadRegister(kLatchHigh), low = target_.ReadRegister(kLatchLow);
      target_.WriteRegisterModel(kLatchHigh, pc::Stack.Code);
      target_.WriteRegisterModel(kLatchLow, p[1]);
      // The latch registers now hold the code and depth, and they count as host changes, so
      // RegistersChangedByHost reports them.
      noteHostChange(kLatchHigh, high);
      noteHostChange(kLatchLow, low);
      return reply(out, false);
    }
    case pc::ChipVariant.Code:  // the chip variant of a QR chip: B0 13 (DeviceKind3) or B0 12
      if (!need(p, n, 2)) return;
      // Only recorded here; it does not change variant_ or the instruction table.
      variantCommand_ = p[1];
      return reply({Ack}, true);
    case pc::LinkStart.Code:
      // Four bytes in, 64 zero bytes back.
      if (need(p, n, 4)) reply(std::vector<uint8_t>(64, 0), false);
      return;
    case pc::Identity.Code:
      // writerInfoCommand, then serviceCommand, get this code before infoCommand.
      if (writerInfoCommand(p, n) || serviceCommand(p, n)) return;
      return infoCommand(p, n);
    default:
      if (writerCommand(p, n) || serviceCommand(p, n)) return;
      // The first byte is still counted and logged before the violation.
      need(p, n, 1);
      violation("unknown command " + Hex({p[0]}));
  }
}

// The hidden test commands of the main window (one byte, or D7 28 and the
// test's number): each answered by an acknowledge.
bool TVirtualPod::testCommand(const uint8_t* p, size_t n) {
  // Matched on the first byte alone; the length must then equal the command's Count.
  for (const TPodTestCommand& c : PodTestCommands()) {
    if (c.Bytes[0] != p[0]) continue;
    if (need(p, n, c.Count)) reply({Ack}, true);
    return true;
  }
  return false;
}

void TVirtualPod::memoryCommand(const uint8_t* p, size_t n) {
  // Bit 0 of byte 3 marks a read, and HeaderAddress's shift drops it. Bytes 4 to 6 hold the
  // length, and a write carries its data from byte 7, so a three-byte write is 10 bytes long. The
  // address is used directly as a byte address.
  const bool read = p[3] & 1;
  const uint32_t A = HeaderAddress(p + 1);
  const uint32_t len = Length(p + 4);
  if (!need(p, n, read ? 7 : 7 + len)) return;
  if (!(control_ & 0x18)) violation("memory access with neither space selected");
  const bool data = registerSpace();
  if (read) {
    // A read longer than 64 bytes is still answered in full after the violation.
    if (len > 64) violation("a read of " + std::to_string(len) + " bytes does not fit a packet");
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < len; ++i) out.push_back(readByte(A + i, data));
    return reply(out, false);
  }
  // A data write that covers RefusedRegister writes nothing: A = 0x80, len 4 and refused 0x82 give
  // 0x82 - 0x80 = 2 < 4. When refused is below A, the unsigned difference is huge and fails the
  // test.
  const int refused = Faults.RefusedRegister;
  if (data && refused >= 0 && uint32_t(refused) >= A && uint32_t(refused) - A < len)
    return reply({kWrongAck, 0, 0}, false);
  for (uint32_t i = 0; i < len; ++i) writeByte(A + i, p[7 + i], data);
  reply({Ack, 0, 0}, true);
}

void TVirtualPod::blockCommand(const uint8_t* p, size_t n) {
  const bool read = p[3] & 1;
  if (p[0] == pc::SbmBlockWrite.Code && read) violation("SBM block read");
  // Read headers take 7 bytes and write headers 8.
  if (!need(p, n, read ? 7 : 8)) return;
  blockData_ = registerSpace();
  // The block header carries a word address (data memory: a byte address).
  const uint32_t A = HeaderAddress(p + 1);
  // Program addresses are doubled into byte addresses, so word 0x100 starts at byte 0x200.
  blockAddress_ = blockData_ ? A : 2 * A;
  blockRest_ = Length(p + 4);
  // A zero length opens no block but is still answered with BlockAck.
  block_ = blockRest_ == 0 ? TBlock::None : (read ? TBlock::Read : TBlock::Write);
  reply({BlockAck}, true);
}

void TVirtualPod::blockData(const uint8_t* p, size_t n) {
  // Over bulk, each data packet must carry exactly min(rest, chunk()) bytes. Writes go through
  // writeByte, so register writes keep the stack rule and host-change tracking.
  const size_t len = std::min<size_t>(blockRest_, chunk());
  if (!need(p, n, len)) return;
  for (size_t i = 0; i < len; ++i) writeByte(blockAddress_ + uint32_t(i), p[i], blockData_);
  blockAddress_ += uint32_t(len);
  blockRest_ -= uint32_t(len);
  if (blockRest_ == 0) block_ = TBlock::None;
  reply({Ack, 0, 0}, true);
}

void TVirtualPod::infoCommand(const uint8_t* p, size_t n) {
  switch (p[1]) {
    case pc::Identity.Sub: {
      if (!need(p, n, 2)) return;
      // The identity is cut or padded with NUL bytes to 8 bytes.
      std::string id = Faults.WrongIdentity ? std::string("NoSuchPd") : Identity;
      id.resize(8, '\0');
      return reply(std::vector<uint8_t>(id.begin(), id.end()), false);
    }
    case pc::OpenCheck.Sub:
      if (!need(p, n, 4)) return;
      // Gives the fault value low byte first, padded to 8 bytes.
      return reply(
          {uint8_t(Faults.OpenCheckValue), uint8_t(Faults.OpenCheckValue >> 8), 0, 0, 0, 0, 0, 0},
          false);
    case pc::Announce.Sub:
      if (!need(p, n, 4)) return;
      // Stores p[2] | p[3] << 8 and echoes both bytes, padded to 8.
      announced_ = p[2] | p[3] << 8;
      return reply({p[2], p[3], 0, 0, 0, 0, 0, 0}, false);
    default: need(p, n, 2); violation("unknown command F9 " + Hex({p[1]}));
  }
}

// ---------------------------------------------------------------------------
// The log
// ---------------------------------------------------------------------------

std::vector<std::string> TVirtualPod::HostPackets() const {
  // Only the host's side, one hex line per packet.
  std::vector<std::string> v;
  for (const auto& p : Log)
    if (p.FromHost) v.push_back(Hex(p.Bytes));
  return v;
}

std::string TVirtualPod::LogText() const {
  std::string s;
  // Lines starting "> " are the host's and lines starting "< " the pod's.
  for (const auto& p : Log) s += (p.FromHost ? "> " : "< ") + Hex(p.Bytes) + "\n";
  return s;
}

// ---------------------------------------------------------------------------
// Transport and enumerator
// ---------------------------------------------------------------------------

TVirtualPodTransport::TVirtualPodTransport(TVirtualPod& pod, TPodTransportKind kind)
    : pod_(&pod), kind_(kind) {
  // Every transport made for a pod is announced to it; Close reports the matching HandleClosed.
  pod.HandleOpened();
}

bool TVirtualPodTransport::ReadDescriptor(TPodDeviceDescriptor& d) {
  // Fails while closed or while the pod is unplugged.
  if (!open_ || pod_->Faults.Unplugged) return false;
  d = pod_->Descriptor();
  return true;
}

bool TVirtualPodTransport::Send(const uint8_t* data, size_t n, int) {
  if (open_ && pod_->HostSend(data, n)) return true;
  // The error text tells a closed handle apart from a refused packet.
  error_ = open_ ? "the virtual pod refused the packet" : "closed";
  return false;
}

bool TVirtualPodTransport::Receive(uint8_t* data, size_t n, int timeoutMs) {
  if (open_ && pod_->HostReceive(data, n, timeoutMs)) return true;
  error_ = open_ ? "the virtual pod did not answer" : "closed";
  return false;
}

void TVirtualPodTransport::Close() {
  // Guarded by open_, so HandleClosed runs at most once per transport.
  if (!open_) return;
  open_ = false;
  pod_->HandleClosed();
}

namespace {

// A device that is not the pod: it gives a descriptor and answers nothing.
class TStrangerTransport final : public IPodTransport {
 public:
  // Hands out its descriptor, but ReadDescriptor succeeds only when `answers` is set; every send
  // and receive fails.
  TStrangerTransport(TPodTransportKind kind, const TPodDeviceDescriptor& d, bool answers)
      : kind_(kind), d_(d), answers_(answers) {}
  TPodTransportKind Kind() const override { return kind_; }
  bool ReadDescriptor(TPodDeviceDescriptor& d) override {
    d = d_;
    return answers_;
  }
  bool Send(const uint8_t*, size_t, int) override { return false; }
  bool Receive(uint8_t*, size_t, int) override { return false; }
  void Close() override {}
  int LastError() const override { return 1; }
  std::string LastErrorText() const override { return "not a pod"; }

 private:
  TPodTransportKind kind_;
  TPodDeviceDescriptor d_;
  bool answers_;
};

}  // namespace

void TVirtualPodEnumerator::SetBulk(int n, TVirtualPod* pod) {
  // at() throws for a slot outside the array, and the slot is cleared first, so no stranger flags
  // linger.
  bulk_.at(size_t(n)) = TSlot{};
  bulk_[size_t(n)].pod = pod;
}

void TVirtualPodEnumerator::SetHid(int i, TVirtualPod* pod) {
  hid_.at(size_t(i)) = TSlot{};
  hid_[size_t(i)].pod = pod;
}

void TVirtualPodEnumerator::SetBulkStranger(int n, uint16_t vendor, uint16_t product) {
  // Bulk endpoints and packet size are filled in, so the stranger looks like a bulk device.
  TSlot& s = bulk_.at(size_t(n));
  s = TSlot{};
  s.stranger = true;
  s.descriptor.Vendor = vendor;
  s.descriptor.Product = product;
  s.descriptor.InEndpoint = 0x81;
  s.descriptor.OutEndpoint = 0x01;
  s.descriptor.InPacketSize = 64;
}

void TVirtualPodEnumerator::SetBulkWithoutDescriptor(int n) {
  // Has the vendor and product of the virtual pod's bulk descriptor, but its ReadDescriptor fails.
  SetBulkStranger(n, 0x0547, 0x1003);
  bulk_.at(size_t(n)).noDescriptor = true;
}

void TVirtualPodEnumerator::SetHidStranger(int i, uint16_t vendor, uint16_t product,
                                           uint16_t version) {
  TSlot& s = hid_.at(size_t(i));
  s = TSlot{};
  s.stranger = true;
  s.descriptor.Vendor = vendor;
  s.descriptor.Product = product;
  s.descriptor.Version = version;
  // Reports of 65 bytes, the same as the virtual pod's HID descriptor.
  s.descriptor.InputReportLength = s.descriptor.OutputReportLength = 65;
}

void TVirtualPodEnumerator::SetFallback(IPodDeviceEnumerator* next, int firstFreeBulk,
                                        int firstFreeHid) {
  // Slots from firstFreeBulk and firstFreeHid on go to `next`, renumbered from 0: with
  // firstFreeBulk 2, OpenBulk(3) opens next's bulk 1.
  next_ = next;
  firstFreeBulk_ = firstFreeBulk;
  firstFreeHid_ = firstFreeHid;
}

std::unique_ptr<IPodTransport> TVirtualPodEnumerator::open(TSlot* slot, TPodTransportKind kind) {
  // A stranger slot always opens. A pod slot opens only for a plugged-in pod whose framing matches
  // `kind`; otherwise the result is nullptr.
  if (slot->stranger)
    return std::make_unique<TStrangerTransport>(kind, slot->descriptor, !slot->noDescriptor);
  if (!slot->pod || slot->pod->Faults.Unplugged) return nullptr;
  const bool hid = slot->pod->Framing() == TVirtualPod::TFraming::Hid;
  if (hid != (kind == TPodTransportKind::Hid)) return nullptr;
  return std::make_unique<TVirtualPodTransport>(*slot->pod, kind);
}

std::unique_ptr<IPodTransport> TVirtualPodEnumerator::OpenBulk(int n) {
  // Accepts bulk numbers 0 to 31. Opened records only successful opens of this enumerator's own
  // slots.
  if (n < 0 || n >= 32) return nullptr;
  if (next_ && n >= firstFreeBulk_) return next_->OpenBulk(n - firstFreeBulk_);
  auto t = open(&bulk_[size_t(n)], TPodTransportKind::Bulk);
  if (t) Opened.push_back("bulk " + std::to_string(n));
  return t;
}

std::unique_ptr<IPodTransport> TVirtualPodEnumerator::OpenHid(int i) {
  // Accepts HID numbers 0 to 127, with the same recording as OpenBulk.
  if (i < 0 || i >= 128) return nullptr;
  if (next_ && i >= firstFreeHid_) return next_->OpenHid(i - firstFreeHid_);
  auto t = open(&hid_[size_t(i)], TPodTransportKind::Hid);
  if (t) Opened.push_back("hid " + std::to_string(i));
  return t;
}

void TVirtualPodEnumerator::BeginSearch() {
  // A search only matters to the fallback enumerator.
  if (next_) next_->BeginSearch();
}

void TVirtualPodEnumerator::EndSearch() {
  if (next_) next_->EndSearch();
}

std::string TVirtualPodEnumerator::OpenProblem() const {
  // This enumerator's own slots report no open problem.
  return next_ ? next_->OpenProblem() : std::string();
}

}  // namespace kyvor::test
