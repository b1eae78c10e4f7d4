/*
 * Owns the chip configuration behind Chip(), the loader's listener slot and the product-watcher
 * list, and derives field values and memory sizes from the configuration. ChipLoadListener falls
 * back to a do-nothing listener when none is installed.
 */
#include "chip/chipconfig.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/containers.h"
#include "base/lang.h"
#include "base/numbers.h"

namespace kyvor {

namespace {
std::unique_ptr<TChipConfig>& ConfigSlot() {
  static std::unique_ptr<TChipConfig> config = std::make_unique<TChipConfig>();
  return config;
}
TChipLoadListener g_silentListener;
TChipLoadListener* g_listener = nullptr;
std::vector<IProductWatcher*> g_productWatchers;
}  // namespace

TChipConfig& Chip() { return *ConfigSlot(); }

void ResetChipConfig() {
  // A new object replaces the old one, so a reference taken from Chip() earlier must not be used
  // after a reset.
  ConfigSlot() = std::make_unique<TChipConfig>();
  ResetRegisterLists();
}

std::string TFieldUi::Code(int option) const {
  // Example: option 5 with CodeDigits 4 gives "0101"; option 0 gives "0000".
  return IntToBinPad(option, static_cast<uint16_t>(CodeDigits));
}

std::vector<std::string> TFieldUi::Codes() const {
  std::vector<std::string> codes;
  // Refused options are skipped, so a code's position in the result need not equal its option
  // number.
  for (int i = 0; i < OptionCount; ++i)
    if (Options[static_cast<std::size_t>(i)].Enabled) codes.push_back(Code(i));
  return codes;
}

uint8_t FieldValue(const TRegField& f, uint8_t registerByte) {
  if (f.Width == 0 || f.LowBit > 7) return 0;
  // Example: Width 3, LowBit 2 on 0xBC: (0xBC >> 2) & 7 = 7; a Width of 8 or more takes the whole
  // byte.
  const uint32_t mask = (f.Width >= 8 ? 0xFFu : ((1u << f.Width) - 1u));
  return static_cast<uint8_t>((registerByte >> f.LowBit) & mask);
}

uint8_t WithFieldValue(const TRegField& f, uint8_t registerByte, uint32_t value) {
  if (f.Width == 0 || f.LowBit > 7) return registerByte;
  const uint32_t mask = (f.Width >= 8 ? 0xFFu : ((1u << f.Width) - 1u)) << f.LowBit;
  // Example: Width 3, LowBit 2, byte 0xFF, value 2: mask 0x1C gives 0xE3 | 0x08 = 0xEB; value bits
  // beyond the field are dropped.
  const uint32_t merged = (registerByte & ~mask) | ((value << f.LowBit) & mask);
  return static_cast<uint8_t>(merged & 0xFFu);
}

int ProgramMemoryPages() { return static_cast<int>(Chip().ChipRomWords / 256); }

int LastProgramAddress() { return ProgramMemoryPages() * 256 - 1; }

uint16_t DataMemorySize() {
  const auto& banks = Chip().RamBankRanges;
  uint16_t size = 256;  // bank 0 always counts
  for (int n = 1; n < kRamBankCount; ++n) {
    if (banks[n].Start < banks[n].End) size = static_cast<uint16_t>(size + 256);
  }
  return size;
}

uint16_t MaxHardwareBreakpoints() { return 15; }

int TChipLoadListener::languageIndex() const { return LangState().LanguageIndex; }

void SetChipLoadListener(TChipLoadListener* listener) { g_listener = listener; }

TChipLoadListener& ChipLoadListener() { return g_listener ? *g_listener : g_silentListener; }

void AddProductWatcher(IProductWatcher* watcher) {
  if (watcher && std::find(g_productWatchers.begin(), g_productWatchers.end(), watcher) ==
                     g_productWatchers.end())
    g_productWatchers.push_back(watcher);
}

void RemoveProductWatcher(IProductWatcher* watcher) {
  std::erase(g_productWatchers, watcher);
}

void TellProductWatchers() {
  // A watcher may leave while being told; work on a copy.
  const std::vector<IProductWatcher*> watchers = g_productWatchers;
  for (IProductWatcher* w : watchers)
    if (std::find(g_productWatchers.begin(), g_productWatchers.end(), w) != g_productWatchers.end())
      w->ProductChanged();
}

}  // namespace kyvor
