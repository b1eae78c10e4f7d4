/*
 * Builds the non-modal replace dialog: a grid with the find and replace fields and the two options
 * beside a column of buttons. The buttons call OnFind or OnReplace, and Close only hides the
 * dialog, so texts and options survive until it is shown again. The language registration in the
 * constructor fills the captions of the three buttons that are created empty.
 */
#include "shell/editor/replace_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/editor/editor_texts.h"

namespace kyvor {

TEdReplaceDialog::TEdReplaceDialog(QWidget* parent) : QDialog(parent) {
  // Non-modal, so the editor stays usable while the dialog is open.
  setModal(false);
  EdFind = new QLineEdit(this);
  EdReplace = new QLineEdit(this);
  CkMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
  CkWholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
  BtFind = new QPushButton(this);
  BtReplace = new QPushButton(this);
  BtReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
  BtClose = new QPushButton(this);
  // Enter presses Find Next.
  BtFind->setDefault(true);

  // Each label names its text field, whose key its '&' marks.
  auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
  findLabel->setBuddy(EdFind);
  auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
  replaceLabel->setBuddy(EdReplace);
  auto* grid = new QGridLayout;
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(EdFind, 0, 1);
  grid->addWidget(replaceLabel, 1, 0);
  grid->addWidget(EdReplace, 1, 1);
  grid->addWidget(CkWholeWord, 2, 0, 1, 2);
  grid->addWidget(CkMatchCase, 3, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BtFind);
  buttons->addWidget(BtReplace);
  buttons->addWidget(BtReplaceAll);
  buttons->addWidget(BtClose);
  buttons->addStretch();
  auto* top = new QHBoxLayout(this);
  top->addLayout(grid, 1);
  top->addLayout(buttons);

  connect(BtFind, &QPushButton::clicked, this, [this] { if (OnFind) OnFind(); });
  // Replace passes false and Replace All passes true; an unassigned callback makes the button do
  // nothing.
  connect(BtReplace, &QPushButton::clicked, this, [this] { if (OnReplace) OnReplace(false); });
  connect(BtReplaceAll, &QPushButton::clicked, this, [this] { if (OnReplace) OnReplace(true); });
  connect(BtClose, &QPushButton::clicked, this, &QDialog::hide);
  Ky_Lang().AddCaptionTarget(this);
  Ky_Lang().ApplyCaptionsTo(*this);
}

TEdReplaceDialog::~TEdReplaceDialog() { Ky_Lang().RemoveCaptionTarget(this); }

// A menu row such as "Replace(&R)" becomes the title "Replace". The button's 'R' is found at index
// 0, giving "&Replace".
void TEdReplaceDialog::ApplyFindDialogCaptions() {
  setWindowTitle(EdTextWithoutKey(lt::MenuReplace));
  BtFind->setText(EdTextWithKey(lt::MenuFindNext, QLatin1Char('F')));
  BtReplace->setText(EdTextWithKey(lt::MenuReplace, QLatin1Char('R')));
  BtClose->setText(EdText(lt::FindButtonCancel));
}

QString TEdReplaceDialog::FindText() const { return EdFind->text(); }
void TEdReplaceDialog::SetFindText(const QString& text) { EdFind->setText(text); }
QString TEdReplaceDialog::ReplaceText() const { return EdReplace->text(); }
void TEdReplaceDialog::SetReplaceText(const QString& text) { EdReplace->setText(text); }
bool TEdReplaceDialog::MatchCase() const { return CkMatchCase->isChecked(); }
bool TEdReplaceDialog::WholeWord() const { return CkWholeWord->isChecked(); }

}  // namespace kyvor
