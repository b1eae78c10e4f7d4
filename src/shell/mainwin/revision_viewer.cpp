/*
 * A modal dialog shows a revision history file, read afresh each time it is shown, with each line
 * passed through the language's display text. The text appears in a fixed-pitch font that follows
 * the editor font. TextView makes the text view on first need, ShowRevisionFile fills it and
 * blocks in exec, and closing the dialog empties it. AboutClick picks the file by the language
 * index.
 */
#include "shell/mainwin/revision_viewer.h"

#include <QFile>
#include <QFontDatabase>
#include <QHideEvent>
#include <QVBoxLayout>

#include "base/lang.h"
#include "shell/mainwin/base_form.h"
#include "shell/mainwin/main_window.h"
#include "shell/editor/richedit.h"

namespace kyvor {

TKy_Revision::TKy_Revision(QWidget* parent) : QDialog(parent) {
  setObjectName("Ky_Revision");
  setWindowTitle(QString::fromStdString(LangTextUtf8(lt::MenuRevisionHistory)));
  resize(698, 586);
  // The history is laid out in columns: a fixed-pitch font.
  font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // 11 points until the editor font first changes.
  font_.setPointSize(11);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  // No link without a base form; this as context ends it with the dialog.
  if (TKy_BASE* base = Ky_BASE())
    connect(base, &TKy_BASE::editorFontChanged, this, &TKy_Revision::ApplyEditorFont);
}

TKy_Revision::~TKy_Revision() = default;

// Made once and added to the layout built in the constructor; later calls return the same view.
TSRichEdit* TKy_Revision::TextView() {
  if (text_) return text_;
  text_ = new TSRichEdit(this);
  text_->setObjectName("RevisionText");
  text_->setReadOnly(true);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setFont(font_);
  text_->clear();
  layout()->addWidget(text_);
  return text_;
}

// Only family, size and the style flags are taken; font_ keeps its other settings.
void TKy_Revision::ApplyEditorFont(const QFont& font) {
  font_.setFamily(font.family());
  font_.setPointSize(font.pointSize());
  font_.setBold(font.bold());
  font_.setItalic(font.italic());
  font_.setUnderline(font.underline());
  font_.setStrikeOut(font.strikeOut());
  if (text_) text_->setFont(font_);
}

bool TKy_Revision::ShowRevisionFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // An unreadable file shows nothing and reports false.
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  file.close();
  TSRichEdit* text = TextView();
  text->clear();
  QStringList lines;
  for (QByteArray line : bytes.split('\n')) {
    // A dropped '\r' lets CRLF files read like LF ones: "a\r\nb\r\n" splits into "a\r", "b\r", ""
    // and ends as "a\nb" once the empty last part goes.
    if (line.endsWith('\r')) line.chop(1);
    lines << QString::fromStdString(Ky_Lang().DisplayText(line.toStdString()));
  }
  // A last line break ends the last line; it starts none.
  if (bytes.endsWith('\n')) lines.removeLast();
  text->setPlainText(lines.join('\n'));
  // Titled in the language of the moment.
  setWindowTitle(QString::fromStdString(LangTextUtf8(lt::MenuRevisionHistory)));
  // Blocks until the dialog closes.
  exec();
  return true;
}

void TKy_Revision::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  // Closed, not just minimized with the main window.
  if (!e->spontaneous() && text_) text_->clear();
}

void TKYMAIN::AboutClick() {
  if (forms_.revision)
    forms_.revision->ShowRevisionFile(
        RevisionFileName(Shell().ProgramFolder, LangState().LanguageIndex));
}

std::string RevisionFileName(const std::string& programFolder, int languageIndex) {
  // Index 0 takes Revision_EN.txt and any other Revision.txt; the folder is joined as given, so it
  // needs its trailing '/'.
  return programFolder + (languageIndex != 0 ? "Revision.txt" : "Revision_EN.txt");
}

}  // namespace kyvor
