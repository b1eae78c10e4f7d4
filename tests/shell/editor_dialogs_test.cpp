// The find dialog with its history, the main-file dialog, and the labels of
// these and of the replace dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "base/lang.h"
#include "shell/editor/find_dialogs.h"
#include "shell/editor/replace_dialog.h"
#include "shell/editor/editor.h"
#include "shell/editor/richedit.h"
#include "support/scripted_dialogs.h"

using namespace kyvor;
using kyvor::test::ScriptedDialogs;

namespace {

// Runs the find dialog with `act` done to it while it is showing.
bool RunFind(TKy_NFind& dlg, const std::function<void()>& act,
             const QString& initial = QString()) {
  // The zero-delay timer fires only once ExecuteFind has started its modal loop, so `act` runs
  // while the dialog is showing; the reject afterwards makes ExecuteFind return even when `act`
  // leaves the dialog open.
  QTimer::singleShot(0, &dlg, [&] {
    act();
    if (dlg.isVisible()) dlg.reject();  // safety: never leave the test hanging
  });
  // Blocks until the dialog closes. In these tests it returns true after Find with some text, and
  // false after Cancel or after Find with empty text.
  return dlg.ExecuteFind(initial);
}

// Types `text` into the combo's edit field and presses Find, giving back what ExecuteFind
// returned.
bool Search(TKy_NFind& dlg, const QString& text) {
  return RunFind(dlg, [&] {
    dlg.CbFind->setEditText(text);
    dlg.BtSeek->click();
  });
}

// The texts of the labels that would show their '&' as it is: a label shows
// a mnemonic only when it names the field it stands for (its buddy).
std::vector<std::string> LabelsShowingAmpersand(const QWidget& dlg) {
  // Collects each label whose text has a '&' but no buddy. An empty result means every mnemonic
  // label is tied to its field.
  std::vector<std::string> texts;
  for (const QLabel* l : dlg.findChildren<QLabel*>())
    if (l->text().contains(QLatin1Char('&')) && !l->buddy())
      texts.push_back(l->text().toStdString());
  return texts;
}

}  // namespace

// "ABC" matches the earlier "abc" regardless of case, so it replaces that entry at the front
// instead of adding a third. The history therefore holds two entries, with the newest spelling
// first.
TEST(FindDialog, SearchIsAddedToTheHistoryCaseInsensitively) {
  TKy_NFind dlg;
  EXPECT_TRUE(Search(dlg, QStringLiteral("abc")));
  EXPECT_TRUE(Search(dlg, QStringLiteral("def")));
  EXPECT_TRUE(Search(dlg, QStringLiteral("ABC")));
  EXPECT_EQ(dlg.History(), QStringList({QStringLiteral("ABC"), QStringLiteral("def")}));
  EXPECT_EQ(dlg.FindText(), QStringLiteral("ABC"));
  EXPECT_EQ(dlg.Found, 1);
}

TEST(FindDialog, HistoryKeepsTheLastFourNewestFirst) {
  TKy_NFind dlg;
  // Five searches against a limit of four: "one", the oldest, is dropped, and the rest come back
  // newest first.
  for (const char* s : {"one", "two", "three", "four", "five"}) Search(dlg, QString::fromUtf8(s));
  EXPECT_EQ(dlg.History(), QStringList({QStringLiteral("five"), QStringLiteral("four"),
                                        QStringLiteral("three"), QStringLiteral("two")}));
}

TEST(FindDialog, CancelPutsTheOldTextBack) {
  TKy_NFind dlg;
  Search(dlg, QStringLiteral("keep"));
  // The typed "typed" must be thrown away on Cancel: FindText returns to the last searched text,
  // Found becomes 0 and nothing joins the history.
  const bool found = RunFind(dlg, [&] {
    EXPECT_TRUE(dlg.isVisible());
    dlg.CbFind->setEditText(QStringLiteral("typed"));
    dlg.BtCancel->click();
  });
  EXPECT_FALSE(found);
  EXPECT_EQ(dlg.Found, 0);
  EXPECT_EQ(dlg.FindText(), QStringLiteral("keep"));
  EXPECT_EQ(dlg.History(), QStringList({QStringLiteral("keep")}));
}

TEST(FindDialog, FindWithEmptyTextClosesAndAddsNothing) {
  TKy_NFind dlg;
  bool stillOpen = false;
  // With empty text, Find still closes the dialog, which `stillOpen` checks right after the click.
  // The dialog reports no search and adds nothing to the history.
  const bool found = RunFind(dlg, [&] {
    dlg.CbFind->setEditText(QString());
    dlg.BtSeek->click();
    stillOpen = dlg.isVisible();
  });
  EXPECT_FALSE(found);
  EXPECT_FALSE(stillOpen);
  EXPECT_TRUE(dlg.History().isEmpty());
}

TEST(FindDialog, InitialTextIsOfferedSelected) {
  TKy_NFind dlg;
  QString seen;
  bool selected = false;
  const bool found = RunFind(
      dlg,
      [&] {
        seen = dlg.FindText();
        // The initial text is offered fully selected, so typing over it replaces it at once.
        selected = dlg.CbFind->lineEdit()->selectedText() == seen;
        dlg.BtSeek->click();
      },
      QStringLiteral("start"));
  EXPECT_TRUE(found);
  EXPECT_EQ(seen, QStringLiteral("start"));
  EXPECT_TRUE(selected);
}

TEST(FindDialog, CaptionsFollowTheLanguageTable) {
  TKy_NFind dlg;
  // Titled as its Find button: no Chinese title left with English chosen.
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Find"));
  // Captions applied again after construction must still be the English table texts.
  dlg.ApplyCaptions();
  EXPECT_EQ(dlg.Label1->text(), QStringLiteral("String"));
  EXPECT_EQ(dlg.BtSeek->text(), QStringLiteral("Find"));
  EXPECT_EQ(dlg.BtCancel->text(), QStringLiteral("Cancel"));
}

TEST(FindDialog, ADialogMadeAfterTheLanguageSwitchShowsThatLanguage) {
  {
    TKy_NFind english;
    EXPECT_EQ(english.Label1->text(), QStringLiteral("String"));
    EXPECT_EQ(english.BtSeek->text(), QStringLiteral("Find"));
    EXPECT_EQ(english.BtCancel->text(), QStringLiteral("Cancel"));
  }
  // Both the state's language index and Ky_Lang are switched before the dialog is built. Its texts
  // are then compared with the table's entries for language 1.
  LangState().LanguageIndex = 1;
  Ky_Lang().SetLanguage(1);
  TKy_NFind chinese;
  EXPECT_EQ(chinese.Label1->text().toStdString(),
            Ky_Lang().DisplayText(LangRawText(lt::FindLabelString, 1)));
  EXPECT_EQ(chinese.BtCancel->text().toStdString(),
            Ky_Lang().DisplayText(LangRawText(lt::FindButtonCancel, 1)));
  // Later tests in this file compare against English captions, so the language state is reset
  // here.
  ResetLangState();
}

// The replace dialog's title and Replace button are the table's Replace.
TEST(FindDialog, TheReplaceDialogTakesTheTablesReplaceInBothLanguages) {
  TEdReplaceDialog dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Replace"));
  EXPECT_EQ(dlg.BtReplace->text(), QStringLiteral("&Replace"));
  EXPECT_EQ(dlg.BtFind->text(), QStringLiteral("&Find Next"));
  // This dialog was built while English was active. The checks below show it follows the switch
  // without being rebuilt.
  LangState().LanguageIndex = 1;
  Ky_Lang().SetLanguage(1);
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("取代"));
  EXPECT_EQ(dlg.BtReplace->text(), QString::fromUtf8("取代(&R)"));
  ResetLangState();
  // Both the state and Ky_Lang go back to language 0 for the tests that follow.
  Ky_Lang().SetLanguage(0);
}

TEST(FindDialog, EditorRunsTheDialogAndSearches) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.asm");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // There are three lines with CR LF ends, and "ret" is on the third line, which is block 2.
    f.write("nop\r\nmov a,b\r\nret\r\n");
  }
  TKy_EDIT ed;
  TKy_NFind dlg;
  ed.SetFindDialog(&dlg);
  ASSERT_TRUE(ed.OpenFileInPage(path));
  // The timer is set before ShowFindDialog because that call runs the dialog modally and only
  // returns once it closes.
  QTimer::singleShot(0, &dlg, [&] {
    dlg.CbFind->setEditText(QStringLiteral("RET"));
    dlg.BtSeek->click();
  });
  ed.ShowFindDialog();
  // The upper-case search "RET" found the lower-case "ret", so the match ignores case. The caret
  // lands on block 2, and page 1 records a highlight three characters long.
  EXPECT_EQ(ed.CurrentEdit()->textCursor().blockNumber(), 2);
  EXPECT_EQ(ed.PageRecord(1).FindHighlightLength, 3);
}

// ------------------------------------------------------------ labels

TEST(FindDialogLabels, ReplaceDialogLabelsTakeTheKeysOfTheirTexts) {
  TEdReplaceDialog dlg;
  // Labels must tie their '&' mnemonics to a buddy field. The loop below then checks which text
  // belongs to which edit.
  EXPECT_TRUE(LabelsShowingAmpersand(dlg).empty());
  std::vector<std::string> named;
  for (const QLabel* l : dlg.findChildren<QLabel*>()) {
    if (l->buddy() == dlg.EdFind) named.push_back("find:" + l->text().toStdString());
    if (l->buddy() == dlg.EdReplace) named.push_back("replace:" + l->text().toStdString());
  }
  EXPECT_EQ(named, (std::vector<std::string>{"find:Fi&nd what:", "replace:Re&place with:"}));
}

TEST(FindDialogLabels, FindAndMainFileDialogsShowNoAmpersand) {
  TKy_NFind find;
  EXPECT_TRUE(LabelsShowingAmpersand(find).empty());
  // Captions reapplied from the language table must also leave no label showing a bare '&'.
  find.ApplyCaptions();
  EXPECT_TRUE(LabelsShowingAmpersand(find).empty());
  // A main-file dialog can be built with a null editor and an empty path, which is enough to
  // inspect its labels.
  TF_MFile mainFile(static_cast<const TKy_EDIT*>(nullptr), QString());
  EXPECT_TRUE(LabelsShowingAmpersand(mainFile).empty());
}

// ------------------------------------------------------------ main file

class MainFileDialog : public ::testing::Test {
 protected:
  // Writes a.asm and b.asm and opens each as a page in that order, so paths[0] is page 1 and
  // paths[1] is page 2.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* n : {"a.asm", "b.asm"}) {
      const QString p = dir.filePath(QString::fromUtf8(n));
      QFile f(p);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("nop\r\n");
      f.close();
      ASSERT_TRUE(ed.OpenFileInPage(p));
      paths << p;
    }
  }
  QTemporaryDir dir;
  TKy_EDIT ed;
  QStringList paths;
  // Supplies scripted answers to the file dialogs that Browse opens and counts how many were
  // shown.
  ScriptedDialogs dialogs;
};

TEST_F(MainFileDialog, ListsThePagesAndShowsTheMainFile) {
  TF_MFile dlg(&ed, paths[1]);
  dlg.show();
  // There is one list entry per open page, in page order. The edit field and the label start from
  // the main file passed in.
  ASSERT_EQ(dlg.List->count(), 2);
  EXPECT_EQ(dlg.List->item(0)->text(), paths[0]);
  EXPECT_EQ(dlg.List->item(1)->text(), paths[1]);
  EXPECT_EQ(dlg.Edit->text(), paths[1]);
  EXPECT_EQ(dlg.Lab_MainName->text(), paths[1]);
  dlg.hide();
}

TEST_F(MainFileDialog, ChoosingFromTheListAndOk) {
  TF_MFile dlg(&ed, paths[1]);
  dlg.open();
  dlg.List->setCurrentRow(0);
  // The space key picks the selected page.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  // Space on the list copies the selected page's path into the edit field and the label.
  QApplication::sendEvent(dlg.List, &space);
  EXPECT_EQ(dlg.Edit->text(), paths[0]);
  EXPECT_EQ(dlg.Lab_MainName->text(), paths[0]);
  EXPECT_EQ(dlg.MainFileName(), paths[1]);  // not before OK
  dlg.Bt_Ok->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // OK commits the edit field's path as the main file.
  EXPECT_EQ(dlg.MainFileName(), paths[0]);
}

TEST_F(MainFileDialog, EmptyPathKeepsTheDialogOpen) {
  TF_MFile dlg(&ed, QString());
  dlg.open();
  // With an empty path, OK keeps the dialog open and leaves the main file empty. Only Cancel
  // closes it.
  dlg.Edit->clear();
  dlg.Bt_Ok->click();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(dlg.MainFileName().isEmpty());
  dlg.Bt_Cancel->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(MainFileDialog, BrowseAndCancel) {
  TF_MFile dlg(&ed, paths[0]);
  dlg.open();
  // A cancelled file dialog (no answer) leaves the edit field as it was.
  dialogs.answerFile(std::nullopt);
  dlg.Bt_Browse->click();
  EXPECT_EQ(dlg.Edit->text(), paths[0]);
  dialogs.answerFile(std::string("/elsewhere/main.asm"));
  dlg.Bt_Browse->click();
  EXPECT_EQ(dlg.Edit->text(), QStringLiteral("/elsewhere/main.asm"));
  EXPECT_EQ(dlg.Lab_MainName->text(), QStringLiteral("/elsewhere/main.asm"));
  // Each Browse click opened one file dialog, so two were counted.
  EXPECT_EQ(dialogs.fileDialogs(), 2);
  dlg.Bt_Cancel->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  // Cancel discards the browsed path: the main file stays the one the dialog was built with.
  EXPECT_EQ(dlg.MainFileName(), paths[0]);
}
