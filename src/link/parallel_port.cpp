/*
 * Drives the pod over a parallel port by setting control lines and sampling the status register.
 * On Linux, TPpdevLines reaches the registers through ppdev ioctls; elsewhere every call fails.
 * TParallelPort uses the lines given to SetLines or, without them, its own ppdev lines made on
 * first use. Each public operation goes through tried(), which reruns the whole bit sequence up to
 * kTries times. control() records every control byte it writes in ctl_, so the clocking helpers
 * start from the lines' last state; OpenParallelDriver first sets ctl_ from the port.
 */
#include "link/parallel_port.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include "base/clock.h"
#include "base/modes.h"
#include "base/numbers.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#endif

namespace kyvor {

namespace {

// "378h": the port's base address as the interface list writes it.
std::string PortAddressText(uint16_t base) { return IntToHexStr(base) + "h"; }

constexpr uint8_t kData = 0x01;   // control bit 0: data to the pod
constexpr uint8_t kFrame = 0x02;  // control bit 1: frame line
constexpr uint8_t kClock = 0x08;  // control bit 3: clock
// Tries per operation in tried(); a retry starts the operation again from its first step.
constexpr int kTries = 4;

#ifdef __linux__

// /dev/parportN of the port at `base`: the kernel lists each port's base
// address; the usual numbering is the fallback.
std::string PpdevPathFor(uint16_t base) {
  // The error code keeps a missing /proc directory from throwing: the loop then runs no times and
  // the fallback below decides.
  std::error_code ec;
  const std::filesystem::path root = "/proc/sys/dev/parport";
  for (const auto& e : std::filesystem::directory_iterator(root, ec)) {
    const std::string name = e.path().filename().string();
    // rfind at position 0 is a prefix test, so only entries named parport... are looked at.
    if (name.rfind("parport", 0) != 0) continue;
    std::ifstream f(e.path() / "base-addr");
    unsigned long b = 0;
    // Only the first number in base-addr is read, in decimal (0x378 reads as 888); a match gives
    // the /dev entry of the same name.
    if (f >> b && b == base) return "/dev/" + name;
  }
  // No listed port matched: 0x278 maps to parport1, 0x3BC to parport2, and any other base to
  // parport0.
  switch (base) {
    case 0x278: return "/dev/parport1";
    case 0x3BC: return "/dev/parport2";
    default: return "/dev/parport0";
  }
}

// Why the port at `base` (device `path`) did not open, with what to do.
std::string OpenFailure(uint16_t base, const std::string& path, int error) {
  const std::string port = "parallel port at " + PortAddressText(base) + " (" + path + ")";
  // errno chooses the message; ENODEV and ENXIO share one text, as do EACCES and EPERM.
  switch (error) {
    case ENOENT:
      return "No parallel port at " + PortAddressText(base) + ": " + path +
             " does not exist (no port at that address, or the kernel module ppdev is not "
             "loaded).";
    case ENODEV:
    case ENXIO:
      return "No parallel port at " + PortAddressText(base) + ": " + path +
             " has no port behind it.";
    case EACCES:
    case EPERM:
      return "No permission to use the " + port + ": add the user to the group lp and log in again.";
    case EBUSY: return "The " + port + " is in use by another program.";
    default: return "The " + port + " does not open: " + std::strerror(error) + ".";
  }
}

class TPpdevLines final : public IParallelLines {
 public:
  ~TPpdevLines() override { Close(); }
  bool Open(uint16_t base) override {
    Close();
    const std::string path = PpdevPathFor(base);
    fd_ = ::open(path.c_str(), O_RDWR);
    if (fd_ < 0) {
      problem_ = OpenFailure(base, path, errno);
      return false;
    }
    // PPCLAIM takes the port for this descriptor; if the claim fails, the descriptor is closed and
    // fd_ reset so IsOpen stays false.
    if (::ioctl(fd_, PPCLAIM) != 0) {
      problem_ = OpenFailure(base, path, errno);
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    // A good open drops the message of an earlier failure.
    problem_.clear();
    return true;
  }
  void Close() override {
    // Closing a closed port does nothing, so Open and the destructor can both call it.
    if (fd_ < 0) return;
    ::ioctl(fd_, PPRELEASE);
    ::close(fd_);
    fd_ = -1;
  }
  bool IsOpen() const override { return fd_ >= 0; }
  bool WriteData(uint8_t v) override { return put(PPWDATA, v); }
  bool ReadData(uint8_t& v) override { return get(PPRDATA, v); }
  bool WriteControl(uint8_t v) override { return put(PPWCONTROL, v); }
  bool ReadControl(uint8_t& v) override { return get(PPRCONTROL, v); }
  bool ReadStatus(uint8_t& v) override { return get(PPRSTATUS, v); }
  bool SetByteMode() override {
    int mode = IEEE1284_MODE_BYTE;
    // A closed port fails without an ioctl.
    return fd_ >= 0 && ::ioctl(fd_, PPSETMODE, &mode) == 0;
  }
  std::string OpenProblem() const override { return problem_; }

 private:
  bool put(unsigned long request, uint8_t v) {
    // ppdev's register ioctls take a pointer to one unsigned char.
    unsigned char b = v;
    return fd_ >= 0 && ::ioctl(fd_, request, &b) == 0;
  }
  bool get(unsigned long request, uint8_t& v) {
    unsigned char b = 0;
    // v is left as it was when the read fails.
    if (fd_ < 0 || ::ioctl(fd_, request, &b) != 0) return false;
    v = b;
    return true;
  }
  int fd_ = -1;
  std::string problem_;
};

#else

// Without ppdev every open and line access fails, and OpenProblem gives a fixed text.
class TPpdevLines final : public IParallelLines {
 public:
  bool Open(uint16_t) override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  bool WriteData(uint8_t) override { return false; }
  bool ReadData(uint8_t&) override { return false; }
  bool WriteControl(uint8_t) override { return false; }
  bool ReadControl(uint8_t&) override { return false; }
  bool ReadStatus(uint8_t&) override { return false; }
  bool SetByteMode() override { return false; }
  std::string OpenProblem() const override { return "no parallel port on this system"; }
};

#endif

}  // namespace

std::unique_ptr<IParallelLines> MakePpdevLines() { return std::make_unique<TPpdevLines>(); }

void TParallelPort::SetLines(IParallelLines* lines) { lines_ = lines; }

void TParallelPort::SetBaseAddress(uint16_t base) { Modes().LptPortAddress = base; }
uint16_t TParallelPort::BaseAddress() const { return Modes().LptPortAddress; }

// Installed lines take precedence; the owned ppdev lines are made once and then kept.
IParallelLines& TParallelPort::Lines() {
  if (lines_) return *lines_;
  if (!own_) own_ = MakePpdevLines();
  return *own_;
}

template <class Op>
bool TParallelPort::tried(Op op) {
  if (!Lines().IsOpen()) return false;
  // A closed port fails before any try. Each try stops at its first failed step.
  for (int i = 0; i < kTries; ++i)
    if (op()) return true;
  return false;
}

int TParallelPort::OpenParallelDriver() {
  IParallelLines& l = Lines();
  // Already open at the chosen address: nothing is reopened and ctl_ keeps its value.
  if (OpenAtBaseAddress()) return 0;
  // A port open at another address is let go first.
  l.Close();
  if (!l.Open(BaseAddress())) return 2;
  // openBase_ lets OpenAtBaseAddress see a later change of Modes().LptPortAddress as not open.
  openBase_ = BaseAddress();
  uint8_t c = 0;
  // ctl_ starts from the port's present control lines; an unreadable register gives 0.
  ctl_ = l.ReadControl(c) ? c : 0;
  return 1;
}

void TParallelPort::CloseParallelDriver() { Lines().Close(); }

bool TParallelPort::OpenAtBaseAddress() { return Lines().IsOpen() && openBase_ == BaseAddress(); }

std::string TParallelPort::OpenProblem() {
  if (OpenAtBaseAddress()) return std::string();
  const std::string why = Lines().OpenProblem();
  return why.empty() ? "The parallel port at " + PortAddressText(BaseAddress()) + " is not open."
                     : why;
}

bool TParallelPort::InitParallelPort() {
  if (OpenParallelDriver() == 2) return false;
  const uint16_t base = BaseAddress();
  // Any other base counts as initialised once open, without mode or line setup.
  if (base != 0x378 && base != 0x3BC && base != 0x278) return true;
  IParallelLines& l = Lines();
  uint8_t c = 0;
  // (c & 0xD0) | 0x06 keeps bits 4, 6 and 7, clears data and clock, and sets bits 1 and 2; for
  // example, c = 0xFF gives 0xD6.
  return l.SetByteMode() && l.WriteData(0) && l.ReadControl(c) &&
         control(uint8_t((c & 0xD0) | 0x06));
}

bool TParallelPort::control(uint8_t v) {
  ctl_ = v;
  return Lines().WriteControl(v);
}

bool TParallelPort::pulseClock(uint8_t c) {
  // Raises and then lowers the clock around c, leaving the lines at c with the clock low.
  return control(uint8_t(c | kClock)) && control(uint8_t(c & ~kClock));
}

bool TParallelPort::clockOutBits(int bits, uint32_t value) {
  // Starts from the lines as last written; only the data bit changes from bit to bit.
  uint8_t c = ctl_;
  for (int b = bits - 1; b >= 0; --b) {
    // Bit b of value goes on the data line, highest first: 8 bits of 0xA5 go out as
    // 1,0,1,0,0,1,0,1.
    c = uint8_t((c & ~kData) | ((value >> b) & 1));
    // Data is written before the clock pulse, so it is already steady when the clock rises.
    if (!control(c) || !pulseClock(c)) return false;
  }
  return true;
}

bool TParallelPort::clockInBits(int bits, uint32_t& value) {
  const uint8_t c = ctl_;
  value = 0;
  for (int b = 0; b < bits; ++b) {
    uint8_t s = 0;
    // Status is sampled while the clock is high.
    if (!control(uint8_t(c | kClock)) || !Lines().ReadStatus(s) || !control(uint8_t(c & ~kClock)))
      return false;
    // Each new bit enters at the bottom, so the first one read ends up most significant; for
    // example, reads 1 then 0 with bits = 2 give 2.
    value = (value << 1) | ((s >> 6) & 1);
  }
  return true;
}

bool TParallelPort::PortReadByte(int offset, uint8_t& value) {
  // value is captured by reference, so a retry overwrites what a failed try left.
  return tried([&] {
    switch (offset) {
      case 0: return Lines().ReadData(value);
      case 1: return Lines().ReadStatus(value);
      case 2: return Lines().ReadControl(value);
      // Offsets other than 0 to 2 fail on every try.
      default: return false;
    }
  });
}

bool TParallelPort::PortWriteByte(int offset, uint8_t value) {
  return tried([&] {
    switch (offset) {
      case 0: return Lines().WriteData(value);
      // Control writes go through control() so that ctl_ follows them; status (offset 1) cannot be
      // written.
      case 2: return control(value);
      default: return false;
    }
  });
}

bool TParallelPort::ClockInByte(uint8_t& value) {
  uint32_t v = 0;
  // value changes only after a try succeeds.
  if (!tried([&] { return clockInBits(8, v); })) return false;
  value = uint8_t(v);
  return true;
}

bool TParallelPort::ClockOutByte(uint8_t value) {
  return tried([&] { return clockOutBits(8, value); });
}

bool TParallelPort::ClockInWord(uint16_t& value) {
  uint32_t v = 0;
  if (!tried([&] { return clockInBits(16, v); })) return false;
  value = uint16_t(v);
  return true;
}

bool TParallelPort::ClockOutWord(uint16_t value) {
  return tried([&] { return clockOutBits(16, value); });
}

bool TParallelPort::FrameStart() {
  return tried([&] {
    // 0xF5 clears the clock and frame bits. The frame line is then raised with data low, and
    // dropped again.
    const uint8_t c = uint8_t(((ctl_ & 0xF5) | kFrame) & ~kData);
    return control(c) && control(uint8_t(c & ~kFrame));
  });
}

bool TParallelPort::FrameEnd() {
  return tried([&] {
    const uint8_t c = ctl_;
    // Two plain clock pulses, then the frame line raised with the clock low; bit 0 keeps whatever
    // value it had in ctl_.
    return pulseClock(c) && pulseClock(c) && control(uint8_t((c & ~kClock) | kFrame));
  });
}

bool TParallelPort::WriteFramedByte(uint8_t value) {
  return tried([&] {
           // 0xF4 clears data, frame and clock: m is the idle state of the lines.
           const uint8_t m = uint8_t(ctl_ & 0xF4);
           // Frame raised and dropped, two clock pulses with data low, then the eight bits.
           // FrameEnd runs only after this body succeeds, and it retries on its own.
           return control(uint8_t(m | kFrame)) && control(m) && pulseClock(m) && pulseClock(m) &&
                  clockOutBits(8, value);
         }) &&
         FrameEnd();
}

bool TParallelPort::ReadFramedByte(uint8_t& value) {
  uint32_t v = 0;
  const bool ok = tried([&] {
    const uint8_t m = uint8_t(ctl_ & 0xF4);
    // Before reading, a 1 bit (data high through a pulse) and then a 0 bit are clocked out,
    // followed by eight bits clocked in.
    return control(uint8_t(m | kFrame)) && control(m) && control(uint8_t(m | kData)) &&
           pulseClock(uint8_t(m | kData)) && control(m) && pulseClock(m) && clockInBits(8, v);
  });
  // value is set only after the frame has been ended.
  if (!ok || !FrameEnd()) return false;
  value = uint8_t(v);
  return true;
}

bool TParallelPort::SendFlashCommand(int mode) {
  // Modes outside 0..3 fail before any frame starts.
  if (mode < 0 || mode > 3) return false;
  static constexpr uint8_t kCommand[4] = {0x80, 0xA0, 0x20, 0xA0};
  // The two leading bytes depend only on whether mode is below 2; the third is the mode's entry in
  // kCommand.
  const uint8_t h1 = mode < 2 ? 0x40 : 0x41;
  const uint8_t h2 = mode < 2 ? 0xAA : 0x2A;
  return FrameStart() && ClockOutByte(h1) && ClockOutByte(h2) && ClockOutByte(kCommand[mode]) &&
         FrameEnd();
}

bool TParallelPort::SendPortBlock(const uint8_t* headerAndData, int n) {
  if (!FrameStart()) return false;
  // n counts data bytes only, so the buffer must hold n + 3 bytes with the header first.
  for (int i = 0; i < n + 3; ++i)
    if (!ClockOutByte(headerAndData[i])) return false;
  return FrameEnd();
}

bool TParallelPort::DelayPortReads(int count) {
  uint8_t s = 0;
  // The status register is read count + 1 times (once for count 0); the values read are dropped.
  for (int i = 0; i <= count; ++i)
    if (!PortReadByte(1, s)) return false;
  return true;
}

bool TParallelPort::ResetTargetLines() {
  // Power and reset lines of the target on D0/D1: both low, power on, then
  // reset released, each followed by its settling time.
  using std::chrono::microseconds;
  // The three waits add up to about 28.2 ms: 10 µs, 10 ms, then 18.192 ms.
  if (!PortWriteByte(0, 0x00)) return false;
  Clock().sleepFor(microseconds(10));
  if (!PortWriteByte(0, 0x01)) return false;
  Clock().sleepFor(microseconds(10000));
  if (!PortWriteByte(0, 0x03)) return false;
  Clock().sleepFor(microseconds(18192));
  return true;
}

bool TParallelPort::ReleaseTargetLines() { return PortWriteByte(0, 0x00); }

bool TParallelPort::exchangeBits(uint16_t out, uint16_t& in, bool pauseBetweenBytes) {
  uint8_t c = ctl_;
  uint32_t v = 0;
  // Sixteen bits go out and come in together, highest first. For each bit, data is set, the clock
  // raised, status bit 6 sampled, and the clock lowered.
  for (int b = 15; b >= 0; --b) {
    c = uint8_t((c & ~kData) | ((out >> b) & 1));
    uint8_t s = 0;
    if (!control(c) || !control(uint8_t(c | kClock)) || !Lines().ReadStatus(s) ||
        !control(uint8_t(c & ~kClock)))
      return false;
    v = (v << 1) | ((s >> 6) & 1);
    // In the byte-pair form, after the eighth bit (b == 8) the lines are written once more with
    // the clock low, adding a pause between the two bytes.
    if (pauseBetweenBytes && b == 8 && !control(c)) return false;
  }
  in = uint16_t(v);
  return true;
}

bool TParallelPort::ExchangeBytePair(uint16_t out, uint16_t& in) {
  return tried([&] { return exchangeBits(out, in, true); });
}

bool TParallelPort::ExchangeWord(uint16_t out, uint16_t& in) {
  return tried([&] { return exchangeBits(out, in, false); });
}

bool TParallelPort::ReadPodStatus(uint8_t& status) {
  uint8_t s = 0;
  if (!PortReadByte(1, s)) return false;
  // Status bits 4 to 7 become bits 0 to 3; for example, status 0x7F gives 0x07.
  status = uint8_t(s >> 4);
  return true;
}

}  // namespace kyvor
