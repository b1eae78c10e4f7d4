/*
 * Shows the program's dialogs through Qt: message boxes, open and save file names, a line of text
 * and an editor font. Each one is modal over parent_, and its result is turned back into the
 * dialog seam's types. QtFileFilters turns a seam filter string into Qt name filters, and
 * DefaultSaveSuffix reads the save dialog's default extension from the first of them. fileName
 * sets up one QFileDialog for both open and save, and FitFileDialog re-fits the dialog's lists
 * each time a folder loads. A cancelled or empty choice comes back as nullopt.
 */
#include "shell/mainwin/qt_dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

#include "base/lang.h"
#include "shell/mainwin/base_form.h"

namespace kyvor {

namespace {
// Seam strings reach Qt through here, read as UTF-8 by QString::fromStdString.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

namespace {

// What a list of the file dialog takes beside its columns: its frame and its
// vertical scroll bar.
int ListChromeWidth(const QAbstractItemView& view) {
  // Twice the frame, for both sides, plus the scroll bar's hinted width, counted whether or not
  // the bar is shown.
  return 2 * view.frameWidth() + view.verticalScrollBar()->sizeHint().width();
}

// The width a list of the file dialog needs to show its rows and columns
// whole.
int WantedWidth(QAbstractItemView& view, int columns) {
  int wanted = ListChromeWidth(view);
  // sizeHintForColumn gives the widest hint among the column's rows.
  for (int c = 0; c < columns; ++c) wanted += view.sizeHintForColumn(c);
  return wanted;
}

// The file dialog's folder list and file list as wide as what they show
// (each column of the file list as wide as its widest entry and header), the
// dialog widened, within the screen, by what they lack.
void FitFileColumns(QFileDialog& dialog, QTreeView& tree) {
  QHeaderView* header = tree.header();
  int columns = ListChromeWidth(tree);
  for (int c = 0; c < header->count(); ++c) {
    // Hidden sections take no width; each shown one is first sized to its contents and then
    // counted at that size.
    if (header->isSectionHidden(c)) continue;
    tree.resizeColumnToContents(c);
    columns += header->sectionSize(c);
  }
  // Qt's own dialog names these widgets; when either lookup fails the pointer is null and only the
  // tree's shortfall is used.
  auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
  auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  QList<int> sizes = splitter ? splitter->sizes() : QList<int>();
  // How much the file list lacks: columns of 700 in a tree 500 wide give 200, and a wider tree
  // gives 0.
  int missing = std::max(0, columns - tree.width());
  // The sidebar grows to what it wants, and that growth also widens the dialog. The file pane gets
  // at least the columns' width: sizes {120, 500}, a sidebar wanting 150 and columns of 700 give
  // {150, 700} and 30 more missing.
  if (sidebar && sizes.size() == 2) {
    const int side = std::max(sizes[0], WantedWidth(*sidebar, 1));
    missing += side - sizes[0];
    sizes = {side, std::max(sizes[1], columns)};
  }
  // Already wide enough: neither the dialog nor the splitter is touched.
  if (missing <= 0) return;
  int width = dialog.width() + missing;
  // Capped at the screen's usable width, so the lists may still fall short on a narrow screen.
  if (const QScreen* screen = dialog.screen())
    width = std::min(width, screen->availableGeometry().width());
  dialog.resize(width, dialog.height());
  // Set after the resize, so the splitter divides the grown width; two sizes imply the splitter
  // was found.
  if (sizes.size() == 2) splitter->setSizes(sizes);
}

}  // namespace

void FitFileDialog(QFileDialog& dialog) {
  // Qt's own dialog only: a desktop's dialog sizes itself.
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* model = dialog.findChild<QFileSystemModel*>();
  // Nothing is hooked when either is absent.
  if (!tree || !model) return;
  // Without this Qt stretches the last column to fill the view, and its fitted width would not
  // show in sectionSize.
  tree->header()->setStretchLastSection(false);
  // The fit runs again after each folder loads, as the new entries change the column widths;
  // &dialog as context ends the connection with the dialog.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                   [&dialog, tree](const QString&) { FitFileColumns(dialog, *tree); });
}

MsgResult QtDialogService::messageBox(const std::string& text, const std::string& caption,
                                      MsgIcon icon, unsigned buttons) {
  QMessageBox box(parent_);
  box.setText(Q(text));
  box.setWindowTitle(Q(caption));
  switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  // Seam button bits map one to one, MbAll to YesToAll; with no bit set the box shows Ok alone.
  QMessageBox::StandardButtons b;
  if (buttons & MbYes) b |= QMessageBox::Yes;
  if (buttons & MbNo) b |= QMessageBox::No;
  if (buttons & MbAll) b |= QMessageBox::YesToAll;
  if (buttons & MbOk) b |= QMessageBox::Ok;
  if (buttons & MbCancel) b |= QMessageBox::Cancel;
  if (!b) b = QMessageBox::Ok;
  box.setStandardButtons(b);
  // Any other result, Cancel included, is reported as Cancel.
  switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::YesToAll: return MsgResult::All;
    case QMessageBox::Ok: return MsgResult::Ok;
    default: return MsgResult::Cancel;
  }
}

// Parts are read in pairs; an odd last part serves as both description and patterns, so "*.c"
// gives "*.c (*.c)". "Text|*.txt;*.log" gives "Text (*.txt *.log)", and an empty string gives an
// empty list.
QStringList QtFileFilters(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString patternText = i + 1 < parts.size() ? parts[i + 1] : parts[i];
    QStringList patterns;
    for (const QString& p : patternText.split(';', Qt::SkipEmptyParts))
      patterns << (p.trimmed() == "*.*" ? QStringLiteral("*") : p.trimmed());
    if (description.isEmpty() && patterns.isEmpty()) continue;
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

QString DefaultSaveSuffix(const std::string& filter) {
  const QStringList filters = QtFileFilters(filter);
  if (filters.isEmpty()) return QString();
  const QString& first = filters.first();
  // The text after the last '(' up to the first space; a single pattern keeps its ')', so the
  // expression allows one. "Text (*.txt *.log)" gives "*.txt", so "txt"; "All (*)" gives "*)",
  // which does not match, so no suffix.
  const QString pattern = first.mid(first.lastIndexOf('(') + 1).section(' ', 0, 0);
  static const QRegularExpression kPlainExtension(
      QStringLiteral("^\\*\\.([A-Za-z0-9_]+)\\)?$"));
  const QRegularExpressionMatch m = kPlainExtension.match(pattern);
  return m.hasMatch() ? m.captured(1) : QString();
}

int QtDialogService::execFileDialog(QFileDialog& dialog) { return dialog.exec(); }

std::optional<std::string> QtDialogService::fileName(bool save, const std::string& caption,
                                                     const std::string& startPath,
                                                     const std::string& filter,
                                                     OverwriteQuestion question) {
  QFileDialog dialog(parent_, Q(caption), Q(startPath));
  dialog.setNameFilters(QtFileFilters(filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Only save dialogs ask; for open, ByDialog leaves the option off.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, question == OverwriteQuestion::ByCaller);
  // The callers give a name without an extension the filter's one: the
  // dialog does the same, so that its question is about the file written.
  if (save) dialog.setDefaultSuffix(DefaultSaveSuffix(filter));
  FitFileDialog(dialog);
  // A cancelled dialog, or one accepted with no name, gives nullopt.
  if (execFileDialog(dialog) != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  return chosen.first().toStdString();
}

std::optional<std::string> QtDialogService::openFileName(const std::string& caption,
                                                         const std::string& startPath,
                                                         const std::string& filter) {
  return fileName(false, caption, startPath, filter, OverwriteQuestion::ByDialog);
}

std::optional<std::string> QtDialogService::saveFileName(const std::string& caption,
                                                         const std::string& startPath,
                                                         const std::string& filter,
                                                         OverwriteQuestion question) {
  return fileName(true, caption, startPath, filter, question);
}

std::optional<std::string> QtDialogService::inputText(const std::string& caption,
                                                      const std::string& prompt,
                                                      const std::string& initial) {
  bool ok = false;
  // ok is false only on cancel, so an accepted empty field gives "" and not nullopt.
  QString t = QInputDialog::getText(parent_, Q(caption), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
  if (!ok) return std::nullopt;
  return t.toStdString();
}

std::optional<TEditorFont> QtDialogService::chooseFont(const TEditorFont& initial) {
  bool ok = false;
  const QFont f =
      QFontDialog::getFont(&ok, QtEditorFont(initial), parent_, Q(LangTextUtf8(lt::OptFont)));
  if (!ok) return std::nullopt;
  return EditorFontOf(f);
}

}  // namespace kyvor
