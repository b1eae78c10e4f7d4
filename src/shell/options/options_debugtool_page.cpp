// The options dialog's "Debug Tool" page: the programming voltage and the
// supply measured through the pod (USB only), and pod data and program memory
// read and written by address.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/modes.h"
#include "base/numbers.h"
#include "base/options.h"
#include "chip/chipconfig.h"
#include "link/pod_protocol.h"
#include "shell/options/options_dialog.h"
#include "shell/options/options_page_support.h"

namespace kyvor {

using namespace optionpage;

namespace {

std::string Volts(uint16_t hundredths) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", hundredths / 100.0);
  return b;
}

// The three labels and two buttons of each memory group, in the order of
// debugLabels_ and debugButtons_.
constexpr int kLabelsPerGroup = 3;
// Group g keeps its labels at debugLabels_[g*3 .. g*3+2] and its write and read buttons at
// debugButtons_[g*2] and [g*2+1]. For example, the program group's read button is at index 1*2+1 =
// 3. applyDebugToolCaptions relies on this order when it picks captions with i % per-group count.
constexpr int kButtonsPerGroup = 2;

}  // namespace

// Data memory ("SRAM Data") or program memory ("Program ROM Data").
struct TOption::TMemoryGroup {
  // Each widget member is a pointer to a TOption field. buildMemoryGroup stores the widgets it
  // creates through these pointers, so one builder fills the fields of both groups.
  const char* Name;
  QLineEdit* TOption::*Address;
  QLineEdit* TOption::*Value;
  QLabel* TOption::*Read;
  const char* AddressName;
  const char* ValueName;
  const char* ReadName;
  int Index;  // 0 data, 1 program: its labels and buttons
  // The handlers connected to the group's write and read buttons. Each handler checks the typed
  // address before it goes to the pod.
  void (TOption::*OnWrite)();
  void (TOption::*OnRead)();
  const char* WriteName;
  const char* ReadButtonName;
  const char* AddressHint;
};

// Both descriptions are static and are built on the first call only. The address hints are
// placeholder text only; chipAddress checks the actual range against the loaded chip.
QWidget* TOption::buildDebugToolPage() {
  static const TMemoryGroup kData{.Name = "GroupSram",
                                  .Address = &TOption::eDtAddr_,
                                  .Value = &TOption::eDtVal_,
                                  .Read = &TOption::rDtVal_,
                                  .AddressName = "EDtAddr",
                                  .ValueName = "EDtVal",
                                  .ReadName = "RDtVal",
                                  .Index = 0,
                                  .OnWrite = &TOption::BDtWClick,
                                  .OnRead = &TOption::BDtRClick,
                                  .WriteName = "BDtW",
                                  .ReadButtonName = "BDtR",
                                  .AddressHint = "000..1FF"};
  static const TMemoryGroup kProgram{.Name = "GroupRom",
                                     .Address = &TOption::ePgAddr_,
                                     .Value = &TOption::ePgVal_,
                                     .Read = &TOption::rPgVal_,
                                     .AddressName = "EPgAddr",
                                     .ValueName = "EPgVal",
                                     .ReadName = "RPgVal",
                                     .Index = 1,
                                     .OnWrite = &TOption::BPgWClick,
                                     .OnRead = &TOption::BPgRClick,
                                     .WriteName = "BPgW",
                                     .ReadButtonName = "BPgR",
                                     .AddressHint = "0000..7FFF"};
  auto* page = new QWidget;
  page->setObjectName("PICEDebug");
  auto* lay = new QVBoxLayout(page);
  // The voltage panel starts visible, but ICEDebugClick shows it or hides it each time the page is
  // opened.
  measurePanel_ = buildMeasurePanel(page);
  dataGroup_ = buildMemoryGroup(page, kData);
  programGroup_ = buildMemoryGroup(page, kProgram);
  auto* row = new QHBoxLayout;
  row->addWidget(dataGroup_);
  row->addWidget(programGroup_);
  lay->addWidget(measurePanel_);
  lay->addLayout(row);
  lay->addStretch();
  return page;
}

// The voltage labels read "0.00" until a measurement succeeds. A failed measurement clears them.
QGroupBox* TOption::buildMeasurePanel(QWidget* page) {
  QGroupBox* panel = Group(page, "PMeasure");
  panel->setTitle("Voltage");
  auto* gm = new QGridLayout(panel);
  rdVpp_ = button(panel, "RDVPP", "CK VPP", &TOption::RDVPPClick);
  rdVcc_ = button(panel, "RDVCC", "CK VCC", &TOption::RDVCCClick);
  rdAll_ = button(panel, "RDALL", "CK ALL", &TOption::RDALLClick);
  pVpp_ = new QLabel("0.00", panel);
  pVpp_->setObjectName("PVPP");
  pVcc_ = new QLabel("0.00", panel);
  pVcc_->setObjectName("PVCC");
  gm->addWidget(rdVpp_, 0, 0);
  gm->addWidget(new QLabel("VPP =", panel), 0, 1);
  gm->addWidget(pVpp_, 0, 2);
  gm->addWidget(rdVcc_, 1, 0);
  gm->addWidget(new QLabel("VCC =", panel), 1, 1);
  gm->addWidget(pVcc_, 1, 2);
  gm->addWidget(rdAll_, 2, 0);
  gm->setColumnStretch(3, 1);
  return panel;
}

// Column 0 holds the three captions. Column 1 holds the address edit, the value edit and the
// read-back label in rows 0 to 2. The write and read buttons sit beside rows 1 and 2. The captions
// and button texts stay empty until applyDebugToolCaptions sets them.
QGroupBox* TOption::buildMemoryGroup(QWidget* page, const TMemoryGroup& m) {
  QGroupBox* g = Group(page, m.Name);
  auto* gl = new QGridLayout(g);
  // The assignment goes through the member pointer, so the TOption field and the local both name
  // the new edit.
  QLineEdit* addr = this->*m.Address = new QLineEdit(g);
  addr->setObjectName(m.AddressName);
  addr->setPlaceholderText(m.AddressHint);
  QLineEdit* val = this->*m.Value = new QLineEdit(g);
  val->setObjectName(m.ValueName);
  val->setPlaceholderText("00..FF");
  QLabel* read = this->*m.Read = new QLabel(g);
  read->setObjectName(m.ReadName);
  read->setMinimumWidth(50);
  for (int k = 0; k < kLabelsPerGroup; ++k) {
    QLabel*& label = debugLabels_[size_t(m.Index * kLabelsPerGroup + k)];
    label = new QLabel(g);
    gl->addWidget(label, k, 0);
  }
  gl->addWidget(addr, 0, 1);
  gl->addWidget(val, 1, 1);
  gl->addWidget(read, 2, 1);
  QPushButton*& write = debugButtons_[size_t(m.Index * kButtonsPerGroup)];
  QPushButton*& readButton = debugButtons_[size_t(m.Index * kButtonsPerGroup + 1)];
  write = button(g, m.WriteName, QString(), m.OnWrite);
  readButton = button(g, m.ReadButtonName, QString(), m.OnRead);
  gl->addWidget(write, 1, 2);
  gl->addWidget(readButton, 2, 2);
  return g;
}

// Over USB, the pod is opened again each time and its state is stored in Modes().PodState. Only a
// state of 0 counts as open and shows the voltage panel. Any other interface attaches the pod link
// and keeps the panel hidden.
void TOption::ICEDebugClick() {
  // The voltage panel belongs to a pod open over USB.
  bool open = false;
  if (UsbInterfaceChosen()) {
    Modes().PodState = ThePod().PodUsbOpen();
    open = Modes().PodState == 0;
    // A pod that fails to open also clears the readings shown earlier, so old values do not look
    // current.
    if (!open) clearValuesRead();
  } else {
    ThePod().AttachInterface();
  }
  measurePanel_->setVisible(open);
  ShowPage(PageDebugTool);
}

void TOption::clearValuesRead() {
  for (QLabel* value : {pVpp_, pVcc_, rDtVal_, rPgVal_}) value->clear();
}

// Hides the panel, blanks every value read, then calls the main window's hook (installed as
// commandLostThePod).
void TOption::podAccessFailed() {
  measurePanel_->hide();
  clearValuesRead();
  if (Hooks.PodAccessFailed) Hooks.PodAccessFailed();
}

// The address typed into the program or data memory group when the chip has
// memory there; otherwise the message says so, nothing goes to the pod and
// the group shows no value.
bool TOption::chipAddress(bool program, uint32_t& address) {
  // Data addresses must be below kDataMemorySize and have a nonzero entry in DataMemoryMap.
  // Program addresses must be below ChipRomWords. For example, with 0x2000 ROM words, "1FFF"
  // passes and "2000" is refused.
  address = uint32_t(HexStrToInt((program ? ePgAddr_ : eDtAddr_)->text().toStdString()));
  const TChipConfig& chip = Chip();
  const bool there = program ? address < chip.ChipRomWords
                             : address < uint32_t(kDataMemorySize) && chip.DataMemoryMap[address] != 0;
  if (there) return true;
  (program ? rPgVal_ : rDtVal_)->clear();
  InputRefused(LangTextUtf8(program ? lt::OverChipRomSize : lt::NoChipDataMemory).c_str());
  return false;
}

// A measurement that fails shows no value; the switches turned on go off.
void TOption::measure(bool vpp, bool vdd) {
  // Measuring only happens over USB. With another interface the labels stay as they were.
  if (!UsbInterfaceChosen()) return;
  TPodProtocol& pod = ThePod();
  // Only the requested switches are turned on. If the VPP switch fails, the short-circuit skips
  // the VDD switch.
  bool ok = (!vpp || pod.PodMeasureSwitch(podservice::MeasureVpp, true)) &&
            (!vdd || pod.PodMeasureSwitch(podservice::MeasureVdd, true));
  // After both switches are on, it waits 100 ms before reading.
  if (ok) DelayMilliseconds(100);
  uint16_t supply = 0, programming = 0;
  // Takes up to four readings and stops at the first failure. On success the labels show the
  // fourth reading's values.
  for (int i = 0; ok && i < 4; ++i) ok = pod.PodReadMeasurement(supply, programming);
  if (vpp) pVpp_->setText(ok ? Q(Volts(programming)) : QString());
  if (vdd) pVcc_->setText(ok ? Q(Volts(supply)) : QString());
  // Each requested switch is turned off again, even after a failure or when its turn-on was
  // skipped.
  if (vpp) pod.PodMeasureSwitch(podservice::MeasureVpp, false);
  if (vdd) pod.PodMeasureSwitch(podservice::MeasureVdd, false);
  if (!ok) podAccessFailed();
}

void TOption::RDVPPClick() { measure(true, false); }
void TOption::RDVCCClick() { measure(false, true); }
void TOption::RDALLClick() { measure(true, true); }

void TOption::BPgWClick() {
  uint32_t address = 0;
  if (!chipAddress(true, address)) return;
  // The hex value is cut to 16 bits, one program word.
  const uint16_t value = uint16_t(HexStrToInt(ePgVal_->text().toStdString()));
  TPodProtocol& pod = ThePod();
  // The write is wrapped in a pod session only when RomEmulationType is 1 and the interface is not
  // USB. afterConfigRead sets RomEmulationType to 0.
  const bool session = Options().RomEmulationType == 1 && !UsbInterfaceChosen();
  if (session) pod.PodSessionBegin();
  const bool ok = pod.PodWriteProgramWord(address, value);
  if (session) pod.PodSessionEnd();
  if (!ok) podAccessFailed();
}

// A read that fails shows no value.
void TOption::BPgRClick() {
  uint32_t address = 0;
  if (!chipAddress(true, address)) return;
  bool ok = false;
  const uint16_t word = ThePod().PodReadProgramWord(address, ok);
  rPgVal_->setText(ok ? Hex(word, 4) : QString());
  if (!ok) podAccessFailed();
}

void TOption::BDtWClick() {
  uint32_t address = 0;
  if (!chipAddress(false, address)) return;
  // The value is cut to one byte. A failed write counts as lost pod access. Nothing is read back
  // into the group's label.
  if (!ThePod().PodWriteRegister(address, uint8_t(HexStrToInt(eDtVal_->text().toStdString()))))
    podAccessFailed();
}

void TOption::BDtRClick() {
  uint32_t address = 0;
  if (!chipAddress(false, address)) return;
  bool ok = false;
  const uint8_t value = ThePod().PodReadRegister(address, ok);
  rDtVal_->setText(ok ? Hex(value, 2) : QString());
  if (!ok) podAccessFailed();
}

// Captions come from the current language table, so this must run after buildMemoryGroup has
// created the labels and buttons. For example, i = 4 gives labels[4 % 3] = SramWriteData on the
// program group's second label.
void TOption::applyDebugToolCaptions() {
  dataGroup_->setTitle(T(lt::SramData));
  programGroup_->setTitle(T(lt::SramProgramRomData));
  const int labels[kLabelsPerGroup] = {lt::SramAddress, lt::SramWriteData, lt::SramReadData};
  const int buttons[kButtonsPerGroup] = {lt::SramWrite, lt::SramRead};
  for (size_t i = 0; i < debugLabels_.size(); ++i)
    debugLabels_[i]->setText(T(labels[i % kLabelsPerGroup]));
  for (size_t i = 0; i < debugButtons_.size(); ++i)
    debugButtons_[i]->setText(T(buttons[i % kButtonsPerGroup]));
}

}  // namespace kyvor
