// The assembler driver: the run, the error report, the transfer of the
// program into the CPU model with the strict checks, the information block
// and the hand-off to the debugger side.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "assembler/asm_expr.h"
#include "assembler/assembler.h"
#include "base/outputfile.h"
#include "chip/chipconfig.h"

namespace kyvor {

// Gives the text shown for an assembler error code; a code not listed gives an empty text. Code 11
// names the program memory size in K from romWords, so 4096 words reads "Addresses above 4K not
// supported."
std::string AsmErrorMessage(int code, uint32_t romWords) {
  switch (code) {
    case 0: return "Unknown error.";
    case 1: return "Couldn't open source file";
    case 2: return "Couldn't open file";
    case 4: return "Duplicate label or redefining symbol";
    case 5: return "Undefined Symbol";
    case 6: return "Out of memory...";
    case 8: return "Illegal Symbol";
    case 9: return "Illegal argument";
    case 10: return "Overwriting previous address contents.";
    case 11: return "Addresses above " + std::to_string(romWords / 1024) + "K not supported.";
    case 13: return "Missing argument...";
    case 14: return "Too many arguments...";
    case 16: return "Illegal Macro...";
    case 19: return "Macro nested too deep...(Max:32)";
    case 20: return "Circular file reference...";
    case 21: return "Circular macro reference...";
    case 23: return "Over Range";
    case 24: return "illegally Memory or Registor";
    case 25: return "illegally  Bit";
    case 26: return "Memory Over";
    case 52: return "In KYM06 , PCLATL can not be use before 0040h";
    case 53: return "Illegal file";
    default: return "";
  }
}

// Allocates the whole image of kImageCells words. The size used (romWords_) is the chip's pages of
// 256 words, capped by the image, and it is set before ApplyFill runs.
TF_ASM::TF_ASM(IAsmHost& host, IAsmTarget& target, const TAsmOptions& options)
    : host_(host), target_(target), options_(options), image_(new TImageCell[kImageCells]) {
  // Replacement texts of the pass are operand texts: they are kept whole, so
  // a long EQU expression is never cut when it replaces its name (an
  // expression of EQU names can be longer than any source line).
  passSymbols_.SetTextLimit(kWorkTextMax);
  // For example, 32 pages give 8192 words, unless kImageCells is smaller, in which case the image
  // size is used.
  romWords_ = std::min<uint32_t>(static_cast<uint32_t>(ProgramMemoryPages()) * 256u,
                                 static_cast<uint32_t>(kImageCells));
  ApplyFill();
}

TF_ASM::~TF_ASM() { CloseErrorFile(); }

// The error file is opened on the first reported error and truncated, so it holds only this run's
// errors. An empty output name gives no file. A failed open leaves the flag false, so the next
// error tries again.
void TF_ASM::OpenErrorFile() {
  if (errorFileOpen_) return;
  const std::string path = OutputFileName(OutErrorFile);
  if (path.empty()) return;
  errorFile_.open(path, std::ios::binary | std::ios::trunc);
  errorFileOpen_ = errorFile_.is_open();
}

void TF_ASM::CloseErrorFile() {
  if (errorFileOpen_) errorFile_.close();
  errorFileOpen_ = false;
}

// Every error goes to the host, to errorTexts_ and, when it can be opened, to the error file. A
// fatal error only sets abortFlag_; the caller decides when to stop.
void TF_ASM::ReportAsmError(const TLineRecord* line, int code, bool fatal,
                            const std::string* extra) {
  std::string text = AsmErrorMessage(code, romWords_);
  if (extra) text = text + " [" + *extra + "]";
  if (line) {
    // For a line of an object file this gives the INCLUDE line that brought it in, while the text
    // still names the object.
    const auto [file, lineNo] = ReportPlace(line->FileIndex, line->LineNo);
    // A line of an object file: reported at its INCLUDE line, naming the object.
    if (file != line->FileIndex)
      text += " in " + SourceFileName(line->FileIndex);
    std::string path;
    if (file < sourceFiles_.size()) path = sourceFiles_[file].Path;
    char num[32];
    std::string full;
    if (lineNo != 0) {
      std::snprintf(num, sizeof num, "%d", static_cast<int>(lineNo));
      full = "Error(code:" + std::to_string(code) + ")   " + path + " " + num + ": " + text;
    } else {
      full = "Error(code:" + std::to_string(code) + ")   " + path + " : " + text;
    }
    text = full;
    host_.addError(path, lineNo, text);
  } else if (sourceFiles_.empty()) {
    host_.addError(std::string(), 0, text);
  } else {
    const auto [file, lineNo] = ReportPlace(static_cast<uint8_t>(sourceFiles_.size() - 1), 0);
    host_.addError(sourceFiles_[file].Path, lineNo, text);
  }
  errorTexts_.push_back(text);
  OpenErrorFile();
  if (errorFileOpen_) {
    errorFile_ << text << "\r\n";
    // Flushing after each line keeps the file complete even if the run stops on a later fatal
    // error.
    errorFile_.flush();
  }
  // The view is shown once per run, because errorCount_ is cleared in ResetAssembler and only
  // counts up here.
  if (errorCount_ == 0) host_.showErrorView();
  ++errorCount_;
  if (fatal) abortFlag_ = 1;
}

std::string TF_ASM::SourceFileName(uint8_t file) const {
  return std::filesystem::path(sourceFiles_[file].Path).filename().string();
}

// An index outside sourceFiles_ is returned unchanged.
std::pair<uint8_t, int32_t> TF_ASM::ReportPlace(uint8_t file, int32_t lineNo) const {
  if (file < sourceFiles_.size() && sourceFiles_[file].IsObject)
    return {sourceFiles_[file].IncludeFile, sourceFiles_[file].IncludeLine};
  return {file, lineNo};
}

// Filters errors by passErrorMode_. Layout errors are overwrite, address range and over range.
// Mode 0 reports all errors, 1 all but non-fatal layout errors, 2 only fatal errors, 3 only layout
// or fatal errors. A fatal error that is not reported still aborts.
void TF_ASM::PassError(const TLineRecord* line, int code, bool fatal, const std::string* extra) {
  const bool layout = code == AsmErrOverwrite || code == AsmErrAddressRange || code == AsmErrOverRange;
  bool report = true;
  switch (passErrorMode_) {
    case 1: report = !layout || fatal; break;
    case 2: report = fatal; break;
    case 3: report = layout || fatal; break;
    default: break;
  }
  if (report) ReportAsmError(line, code, fatal, extra);
  else if (fatal) abortFlag_ = 1;
}

void TF_ASM::ResetAssembler() {
  mainLines_.Clear();
  errorTexts_.clear();
  sourceFiles_.clear();
  finalSymbols_.Clear();
  macros_.clear();
  macroByName_.clear();
  reportedTooLong_.clear();
  partOnlyLines_.clear();
  loadAddressOf_.clear();
  textStore_.clear();
  // The error file is closed before the earlier outputs are removed, so the next error opens and
  // truncates a fresh file.
  CloseErrorFile();
  RemoveEarlierOutputs();
  abortFlag_ = 0;
  endSeen_ = 0;
  definingMacro_ = 0;
  condition_ = TConditionState{};
  localLabelCounter_ = 0;
  errorCount_ = 0;
  ClearProgramImage();
  host_.clearErrors();
  host_.clearSourcePages();
  host_.clearAddrMacroIndex();
}

// The ".err" file and the images always belong to the last build: an
// earlier build's go at the start, so a run with errors leaves none that the
// programmer or the user would take for its own. This build writes its own
// error file on its first error and its images when it has none. The ".hex"
// and ".asc" images go even when not chosen; an ".obj" or ".EEH" file only
// when chosen, since one of that name may be the user's own.
void TF_ASM::RemoveEarlierOutputs() {
  std::vector<TOutputFileKind> kinds = {OutErrorFile, OutBinaryFile, OutAsciiFile};
  if (options_.OutBinarySplitFile == 1) kinds.push_back(OutObjectFile);
  if (options_.RomEmulationType == 1) kinds.push_back(OutEehFile);
  for (const TOutputFileKind kind : kinds) {
    const std::string path = OutputFileName(kind);
    // The error_code overload makes a missing or unremovable file quietly ignored instead of
    // throwing.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
  }
}

// Runs one build in order: counters, size and tables are reset; then the source is read, macros
// are expanded and the first pass runs; calls may be shortened; words are transferred and checked;
// the info block is built; then the outputs are written and the debugger is handed off. It returns
// 1 only when there are no errors and the hand-off succeeds.
uint8_t TF_ASM::Assemble() {
  assembledWordCount_ = 0;
  wordCountFrozen_ = 0;
  eepromCount_ = 0;
  eepromAddr_.clear();
  eepromFile_.clear();
  eepromLine_.clear();
  // The size is worked out again on each run, since the selected chip, and so its page count, can
  // change between builds.
  romWords_ = std::min<uint32_t>(static_cast<uint32_t>(ProgramMemoryPages()) * 256u,
                                 static_cast<uint32_t>(kImageCells));
  ResetAssembler();
  globalDecl_.Clear();
  globalImport_.Clear();
  externTable_.Clear();
  externNumbers_.Clear();
  defineTable_.Clear();
  passSymbols_.Clear();
  passErrorMode_ = 0;
  BuildInstructionIndex();

  // Each stage runs only if the one before it succeeded; the first failure ends the run with no
  // checksum.
  if (!ReadMainSource() || !ExpandAllMacros() || !FirstPass()) return FailRun();
  if (Chip().CoreVariant == kCoreK08A && options_.SmartCompiler == 1) {
    // Mode 2 hides every non-fatal error while calls are shortened.
    passErrorMode_ = 2;
    OptimizeCalls();
  }
  // From here on every pass error is reported again.
  passErrorMode_ = 0;
  callSites_.clear();

  TransferAndCheck();
  BuildInfoBlock();

  // The listing and the map are written even when there are errors; the images are written only
  // when there are none.
  if (options_.OutListFile == 1) WriteListing();
  WriteSymbolMap();
  if (errorCount_ == 0) {
    if (options_.OutAsciiFile == 1) WriteAsciiDump();
    if (options_.OutBinaryFile == 1) WriteBinaryImage();
    if (options_.OutBinarySplitFile == 1) WriteObjectFile();
    if (options_.RomEmulationType == 1) WriteEehImage();
  }
  // Any error counted so far, including those from the transfer checks, fails the run before the
  // debugger receives anything.
  if (errorCount_ != 0) return FailRun();
  const bool ok = HandOff();
  CloseErrorFile();
  // The host gets the code checksum only after a successful hand-off.
  host_.buildChecksum(ok ? std::optional<uint16_t>(codeChecksum_) : std::nullopt);
  return ok ? 1 : 0;
}

uint8_t TF_ASM::FailRun() {
  host_.buildChecksum(std::nullopt);
  CloseErrorFile();
  return 0;
}

// ---------------------------------------------------------------------------
// Transfer and strict checks

void TF_ASM::TransferAndCheck() {
  // Each word up to romWords_ goes to the target in address order and is folded into the CRC,
  // cells left unassembled included. Strict checks run only when AssembleOnly is 0, on words whose
  // line is not DB or DW data.
  codeChecksum_ = 0;
  const bool strict = options_.AssembleOnly == 0;
  for (uint32_t a = 0; a < romWords_; ++a) {
    const TImageCell& cell = image_[a];
    const TAsmLineList::Node* node = cell.LineSeq ? mainLines_.BySeq(cell.LineSeq) : nullptr;
    int lineNo = 0, fileIndex = 0;
    if (node) {
      lineNo = node->Line.LineNo;
      fileIndex = node->Line.FileIndex;
    }
    target_.storeProgramWord(static_cast<int>(a), cell.Word, lineNo,
                             node ? PageIndexOf(node->Line.FileIndex) : fileIndex);
    codeChecksum_ = ImageCrc16Word(cell.Word, codeChecksum_);
    if (strict && node && !(node->Line.HasDirective && (node->Line.Directive == DirDW ||
                                                        node->Line.Directive == DirDB)))
      CheckWord(static_cast<int>(a), cell.Word, node->Line);
  }
  // EEPROM sites are handed over only after every word has been checked, since CheckWord collects
  // them.
  target_.setEepromSites(eepromAddr_, eepromFile_, eepromLine_, eepromCount_);

  // On chip 113 with the K08B core, PCLATL may not be written before 0040h
  // (checked by Assemble & Debug only, like the register checks).
  const TChipConfig& chip = Chip();
  if (strict && chip.ChipId == 113 && chip.CoreVariant == kCoreK08B) {
    const TInstructionTable& table = target_.instructionTable();
    // Scans words 0 through 64, stopping at the image end. The first word that decodes to this
    // operand pattern is reported once, and the scan stops.
    for (uint32_t a = 0; a <= 64 && a < romWords_; ++a) {
      uint8_t kind, noReg;
      int count, op1, op2, op3;
      if (!table.DecodeInstruction(image_[a].Word, kind, noReg, count, op1, op2, op3)) continue;
      if (count == 3 && op2 == 1 && op1 == 0x1B && op3 == 0) {
        const TAsmLineList::Node* node = mainLines_.BySeq(image_[a].LineSeq);
        ReportAsmError(node ? &node->Line : nullptr, AsmErrPclatl, false, nullptr);
        break;
      }
    }
  }
}

// Words that do not decode are skipped. For register kinds, the direction bit is op2 (regAD) or
// op3 (regABD) and selects the address range. Operands naming an EXTERN are skipped, since their
// address is unknown here.
void TF_ASM::CheckWord(int address, uint16_t word, const TLineRecord& line) {
  const TInstructionTable& table = target_.instructionTable();
  uint8_t kind, noReg;
  int count, op1, op2, op3;
  if (!table.DecodeInstruction(word, kind, noReg, count, op1, op2, op3)) return;
  const TChipConfig& chip = Chip();
  const bool regAD = kind == 1 || kind == 32 || kind == 37 || (kind >= 54 && kind <= 57);
  const bool regABD = (kind >= 2 && kind <= 17) || (kind >= 39 && kind <= 41) || kind == 46 ||
                      kind == 47 || kind == 52 || kind == 53;
  const bool bitKind = (kind >= 33 && kind <= 36) || kind == 64;
  if (externTable_.Count() > 0 && (regAD || regABD || bitKind)) {
    // Only the register and bit operands are searched: up to the third field for three-operand
    // words, otherwise up to the second.
    const int last = OperandField(count == 3 ? 3 : 2);
    for (int f = kFirstOperandField; f <= last; ++f)
      if (HasField(line, f) && externTable_.FindReplacementName(GetField(line, f))) return;
  }
  auto mapAt = [&](int32_t a) -> uint8_t {
    return (a >= 0 && a < kDataMemorySize) ? chip.DataMemoryMap[a] : 0;
  };
  if (regAD || regABD || bitKind) {
    const int d = regAD ? op2 : op3;
    std::string text = GetField(line, OperandField(1));
    int32_t addr = 0;
    std::string t = text;
    // Evaluation may change the text it is given, so each try, first on the final table and then
    // on the pass table, starts from a fresh copy. An operand neither table resolves is not
    // checked.
    if (!EvaluateExpression(finalSymbols_, t, addr)) {
      t = text;
      if (!EvaluateExpression(passSymbols_, t, addr)) return;
    }
    // The address must match the direction and be mapped. For example, 0x120 with direction 0 is
    // reported as an illegal register.
    const bool ok = (d == 1 ? addr >= 256 : addr < 256) && mapAt(addr) != 0;
    if (!ok) {
      ReportAsmError(&line, AsmErrIllegalRegister, false, text);
      return;
    }
    if (bitKind) {
      const int bit = op2 & 7;
      // The map byte marks the bits that exist, so a map of 0x0F with bit 5 reports an illegal
      // bit.
      if ((mapAt(addr) & (1u << bit)) == 0) {
        ReportAsmError(&line, AsmErrIllegalBit, false, GetField(line, OperandField(2)));
        return;
      }
    }
    if (chip.SelfEromMode != 0 && addr <= 255 && addr == chip.SelfEromRegister) {
      // Positions are kept while the count is at most 10, so at most 11 are stored, while
      // eepromCount_ counts every site.
      if (eepromCount_ <= 10) {
        eepromAddr_.push_back(address);
        eepromFile_.push_back(PageIndexOf(line.FileIndex));
        eepromLine_.push_back(line.LineNo);
      }
      ++eepromCount_;
    }
    return;
  }
  // The second word of a two-word instruction is checked against the word before it: after LDPR
  // its operand must be mapped; after MVFF both the source and the destination must be mapped.
  if (kind == ik::NOPF && address >= 1) {
    uint8_t pk, pn;
    int pc, p1, p2, p3;
    if (!table.DecodeInstruction(image_[address - 1].Word, pk, pn, pc, p1, p2, p3)) return;
    if (pk == ik::LDPR) {
      if (mapAt(op1) == 0)
        ReportAsmError(&line, AsmErrIllegalRegister, false, GetField(line, OperandField(1)));
    } else if (pk == ik::MVFF) {
      // The source is the operand of the MVFF word, the destination this
      // word's: the report names the one that is outside the data memory.
      const TAsmLineList::Node* first = mainLines_.BySeq(image_[address - 1].LineSeq);
      // When the source is unmapped and its line is known, the MVFF line's operand is named;
      // otherwise this line's operand is named.
      if (mapAt(p1) == 0 && first) {
        ReportAsmError(&line, AsmErrIllegalRegister, false,
                       GetField(first->Line, OperandField(1)));
      } else if (mapAt(p1) == 0 || mapAt(op1) == 0) {
        ReportAsmError(&line, AsmErrIllegalRegister, false, GetField(line, OperandField(1)));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Option/information block

// The block's words of this build (the builder of engine/infoblock.h).
TInfoBuildWords TF_ASM::InfoBuildWords() const {
  TInfoBuildWords w;
  w.CodeChecksum = codeChecksum_;
  w.AcceptedPodChipId = options_.AcceptedPodChipId;
  w.AcmGroupEnabled = options_.AcmGroupEnabled != 0;
  return w;
}

// The target receives the block's CRC unless DeviceKind3 is 1.
void TF_ASM::BuildInfoBlock() {
  TInfoBlockBuilder builder(target_.infoBlock(), Chip(), options_);
  const uint16_t crc = builder.PutBuildWords(InfoBuildWords());
  if (Chip().DeviceKind3 != 1) target_.setBlockCrc(crc);
}

// ---------------------------------------------------------------------------
// Hand-off

int TF_ASM::PageIndexOf(uint8_t fileIndex) const {
  // An index outside sourceFiles_ is returned as the page itself.
  return fileIndex < sourceFiles_.size() ? sourceFiles_[fileIndex].Page : fileIndex;
}

// Clears the declaration tables and resets the CPU. It loads the final symbols (numbered from 1)
// and every non-object source into the host, then gives each source line its address and macro
// records. A failed source load or macro table ends it with false.
bool TF_ASM::HandOff() {
  // The pass table stays for the views of this run (labels of the map).
  globalDecl_.Clear();
  globalImport_.Clear();
  externTable_.Clear();
  defineTable_.Clear();
  target_.cpuReset();
  target_.clearSymbols();
  for (int i = 1; i <= finalSymbols_.Count(); ++i) {
    const TAsmSymbol* s = finalSymbols_.GetItem(i);
    target_.addSymbol(s->Name, s->Value, s->Aux, s->Kind);
  }
  for (const TAsmSourceFile& f : sourceFiles_)
    if (!f.IsObject && !host_.loadSourceFile(f.Path)) return false;
  if (!host_.createMacroTable()) return false;
  for (const TAsmLineList::Node* n = mainLines_.First(); n; n = n->Next) {
    const TLineRecord& l = n->Line;
    // The second word of a two-word instruction shares its source line; the
    // line keeps the address of its first word.
    if (l.SecondOfMove || l.SecondOfCall || l.SecondOfJump || l.SecondOfPointer ||
        l.SecondOfTable)
      continue;
    if (l.FromObject) continue;  // no source line
    // Pages are numbered from 1 for the host.
    const int page = PageIndexOf(l.FileIndex) + 1;
    // Lines produced by macro expansion get the address -1; only the written lines show code
    // addresses.
    host_.setLineInfo(page, l.LineNo, l.FromMacro ? -1 : l.Address, 0);
    if (l.MacroRecNo != 0) {
      if (!l.FromMacro) host_.setLineInfo(page, l.LineNo, l.MacroRecNo, 1);
      host_.setAddrMacroIndex(l.Address, l.MacroRecNo);
      TMacroExpansionRecord r;
      // A record whose child place is this very line is the call written there: it is not nested
      // and keeps the line's address. Any other record gets kLineNoAddress.
      const bool own = l.ChildFile == l.FileIndex && l.ChildLine == static_cast<uint16_t>(l.LineNo);
      r.Nested = own ? 0 : 1;
      r.CodeAddress = own ? l.Address : kLineNoAddress;
      r.FromMacro = l.FromMacro;
      r.ChildFile = static_cast<uint8_t>(PageIndexOf(l.ChildFile));
      r.ParentFile = static_cast<uint8_t>(PageIndexOf(l.ParentFile));
      r.ChildLine = l.ChildLine;
      r.ParentLine = l.ParentLine;
      r.ParentRecNo = l.ParentRecNo;
      r.ChildRecNo = l.ChildRecNo;
      r.MacroStartAddr = l.MacroStartAddr;
      r.MacroEndAddr = l.MacroEndAddr;
      host_.putMacroRecord(l.MacroRecNo, r);
    }
  }
  return true;
}

}  // namespace kyvor
