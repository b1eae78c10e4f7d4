// The editor's pages and files: opening, encodings kept on save, new and
// closed pages, the page limit, the size and caret panels, the save questions
// and reopening a modified file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>

#include "shell/editor/replace_dialog.h"
#include "shell/editor/find_dialogs.h"
#include "shell/editor/editor.h"
#include "shell/editor/richedit.h"
#include "support/editor_fixture.h"
#include "support/scripted_dialogs.h"

using namespace kyvor;
using kyvor::test::Key;
using kyvor::test::kBig5Crlf;
using kyvor::test::ScriptedDialogs;
using kyvor::test::Type;

// Uses EditorFixture unchanged. Its members ed, dir, dialogs, hidden and helpers such as Write,
// Read, Cur, Caret and OpenLines serve every test below.
class EditorPages : public kyvor::test::EditorFixture {};

TEST_F(EditorPages, Big5CrlfFileRoundTripsThroughEditAndSave) {
  const QString path = Write("Main.asm", kBig5Crlf);
  ASSERT_TRUE(ed.OpenFileInPage(path));
  EXPECT_EQ(ed.PageCount(), 1);
  // Pages are numbered from 1 while tabs are numbered from 0. The single open page is page 1 and
  // tab 0.
  EXPECT_EQ(ed.CurrentPageIndex(), 1);
  EXPECT_EQ(ed.CurrentPagePath(), path);
  EXPECT_EQ(ed.TabSet()->tabText(0), QStringLiteral("Main.asm"));
  EXPECT_EQ(Cur()->LineText(0), QString::fromUtf8("; 中文"));
  EXPECT_FALSE(ed.IsCurrentPageModified());

  // Save untouched: same bytes.
  ASSERT_TRUE(ed.SaveCurrentPageAs(path));
  // Opening and saving without edits must give back the file's exact bytes, encoding and CR LF
  // ends included.
  EXPECT_EQ(Read(path), kBig5Crlf);

  // Edit the second line; the others keep their bytes.
  Caret(1, 8);  // after "\tMOV\tA,#"
  Type(Cur(), QString::fromUtf8("2 ; 新"));
  EXPECT_TRUE(ed.IsCurrentPageModified());
  // Panel 1 shows "Modified" while the page has unsaved edits and is cleared by a successful save.
  EXPECT_EQ(ed.PanelText(1), QStringLiteral("Modified"));
  ASSERT_TRUE(ed.SaveCurrentPageAs(path));
  EXPECT_FALSE(ed.IsCurrentPageModified());
  EXPECT_TRUE(ed.PanelText(1).isEmpty());
  // The typed text is inserted before the "1" that followed the caret. It is written in the file's
  // own encoding with the CR LF end kept.
  EXPECT_EQ(Read(path), QByteArray("; \xA4\xA4\xA4\xE5\r\n"
                                   "\tMOV\tA,#2 ; \xB7\x73" "1\r\n"
                                   "\tRET ; \xB4\xFA\xB8\xD5\r\n"));
  // Reading it again shows what was saved.
  ASSERT_TRUE(ed.ReloadPage(1));
  EXPECT_EQ(Cur()->LineText(1), QString::fromUtf8("\tMOV\tA,#2 ; 新1"));
}

TEST_F(EditorPages, Utf8FileWithNoBreakSpaceAndLineSeparatorSavesUnchanged) {
  const QByteArray bytes = "; caf\xC3\xA9\xC2\xA0\xE4\xB8\xAD\n; a\xE2\x80\xA8" "b\n";
  const QString path = Write("u.asm", bytes);
  ASSERT_TRUE(ed.OpenFileInPage(path));
  // The two "\n" ends give three lines, the last one empty, so the line-separator character must
  // not start a line of its own.
  EXPECT_EQ(Cur()->LineCount(), 3);
  Caret(2, 0);
  Type(Cur(), QStringLiteral("x"));
  ASSERT_TRUE(ed.SaveCurrentPageAs(path));
  // The "x" typed on that empty last line goes after the final "\n". All earlier bytes, the
  // non-breaking space and separator among them, must come back as they were.
  EXPECT_EQ(Read(path), bytes + "x");
}

TEST_F(EditorPages, SaveAsRetitlesThePage) {
  ASSERT_EQ(ed.NewFilePage(), 1);
  Type(Cur(), QStringLiteral("nop\n"));
  const QString path = dir.filePath("Other.asm");
  ASSERT_TRUE(ed.SaveCurrentPageAs(path));
  EXPECT_EQ(ed.CurrentPagePath(), path);
  EXPECT_EQ(ed.TabSet()->tabText(0), QStringLiteral("Other.asm"));
  // The typed "\n" is saved as CR LF on a new page.
  EXPECT_EQ(Read(path), QByteArray("nop\r\n"));
}

TEST_F(EditorPages, FailedSaveIsNotCountedAsSavedAndSaysSo) {
  const QString path = Write("A.asm", "nop\r\n");
  ASSERT_TRUE(ed.OpenFileInPage(path));
  Type(Cur(), QStringLiteral("x"));
  // The folder "gone" does not exist, so the save fails.
  EXPECT_FALSE(ed.SaveCurrentPageAs(dir.filePath("gone/A.asm")));
  EXPECT_TRUE(ed.IsCurrentPageModified());
  // After a failed Save As, the page keeps its old path, stays modified, and one error message
  // containing "not saved" is shown.
  EXPECT_EQ(ed.CurrentPagePath(), path);  // the page keeps its own path
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Error);
  EXPECT_NE(dialogs.messages()[0].text.find("not saved"), std::string::npos);
  EXPECT_EQ(Read(path), QByteArray("nop\r\n"));
  // SaveModifiedFiles reports the failure as false.
  dialogs.clear();
  QFile::remove(path);
  // A folder at the file's own path makes the plain save fail too. The Yes answer lets
  // SaveModifiedFiles attempt the write, and it then returns false.
  ASSERT_TRUE(QDir().mkdir(path));  // a folder where the file was: cannot be written
  dialogs.answer(MsgResult::Yes);
  EXPECT_FALSE(ed.SaveModifiedFiles(QString(), false));
  EXPECT_TRUE(ed.IsCurrentPageModified());
}

TEST_F(EditorPages, OpenFailsForMissingFilesWithoutLeavingAPage) {
  EXPECT_FALSE(ed.OpenFileInPage(dir.filePath("missing.asm")));
  // Opening a folder fails just as opening a missing file does, and neither leaves a page behind.
  EXPECT_FALSE(ed.OpenFileInPage(dir.path()));
  EXPECT_EQ(ed.PageCount(), 0);
  EXPECT_EQ(ed.OpenSourceFile(dir.filePath("missing.asm")), TEdOpenResult::Failed);
  EXPECT_EQ(ed.PageCount(), 0);
}

TEST_F(EditorPages, TwentyPagesAtMost) {
  // CreateEditorPage returns the new page's number, 1 to 20, and returns 0 once twenty pages
  // exist.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(ed.CreateEditorPage(), i + 1);
  EXPECT_EQ(ed.CreateEditorPage(), 0);
  EXPECT_EQ(ed.PageCount(), 20);
  const QString path = Write("x.asm", "nop\r\n");
  EXPECT_FALSE(ed.OpenFileInPage(path));
  // NewFilePage returns 0 when no page can be made, as it does here.
  EXPECT_EQ(ed.NewFilePage(), 0);
  EXPECT_EQ(ed.OpenSourceFile(path), TEdOpenResult::TooManyPages);
  // Three refused attempts show exactly one message between them, an information box with only OK.
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, "max number of edited file: 20");
  EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Information);
  EXPECT_EQ(dialogs.messages()[0].buttons, unsigned(MbOk));
  EXPECT_EQ(ed.PageCount(), 20);
}

TEST_F(EditorPages, NewPagesAreNumberedWithoutReuse) {
  ASSERT_EQ(ed.NewFilePage(), 1);
  // Unnamed pages are called "~New" plus a counter that grows with each new page.
  EXPECT_EQ(ed.CurrentPagePath(), QStringLiteral("~New0"));
  ASSERT_EQ(ed.NewFilePage(), 1);
  EXPECT_EQ(ed.CurrentPagePath(), QStringLiteral("~New1"));
  ed.CloseCurrentPage();
  // The counter is not reused after a close: ~New1 was closed, yet the next page is ~New2. Since
  // PagePath(1) is still ~New0, NewFilePage's 1 is a success value, not the page index.
  ASSERT_EQ(ed.NewFilePage(), 1);
  EXPECT_EQ(ed.CurrentPagePath(), QStringLiteral("~New2"));
  EXPECT_EQ(ed.PagePath(1), QStringLiteral("~New0"));
  // Indices outside 1..PageCount give an empty path.
  EXPECT_TRUE(ed.PagePath(3).isEmpty());
  EXPECT_TRUE(ed.PagePath(0).isEmpty());
  // The prefix test ignores case, and "~Ne" is too short to match.
  EXPECT_TRUE(TKy_EDIT::IsUnnamedPath(QStringLiteral("~nEw7")));
  EXPECT_FALSE(TKy_EDIT::IsUnnamedPath(QStringLiteral("~Ne")));
}

TEST_F(EditorPages, PagesCloseAndHideTheEditorWhenTheLastGoes) {
  const QString a = OpenLines("a.asm", 3);
  const QString b = OpenLines("b.asm", 3);
  const QString c = OpenLines("c.asm", 3);
  // The lookup finds b's path written in upper case, so case is not compared here.
  EXPECT_EQ(ed.FindPageByPath(b.toUpper()), 2);
  EXPECT_TRUE(ed.ActivatePageByPath(b));
  EXPECT_EQ(ed.CurrentPageIndex(), 2);
  ed.CloseCurrentPage();
  EXPECT_EQ(ed.PageCount(), 2);
  // After page 2 closes, c moves down into slot 2, which stays current.
  EXPECT_EQ(ed.CurrentPageIndex(), 2);
  EXPECT_EQ(ed.CurrentPagePath(), c);
  EXPECT_EQ(ed.TabSet()->count(), 2);
  // Closing the last page in the list makes the one before it, a, current.
  ed.CloseCurrentPage();
  EXPECT_EQ(ed.CurrentPagePath(), a);
  EXPECT_EQ(hidden, 0);
  ed.CloseCurrentPage();
  EXPECT_EQ(ed.PageCount(), 0);
  EXPECT_EQ(ed.CurrentPageIndex(), 0);
  // Only closing the very last page hides the editor, bumping the fixture's `hidden` count to 1
  // and leaving the current index at 0.
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(ed.ActivatePage(1));
  EXPECT_FALSE(ed.ActivatePageByPath(a));
}

TEST_F(EditorPages, RemovingAnEarlierPageKeepsTheCurrentOneAndTheTabs) {
  OpenLines("a.asm", 3);
  OpenLines("b.asm", 3);
  const QString c = OpenLines("c.asm", 3);
  // Removing page 1 shifts b and c down to 1 and 2, yet the current index stays 2 and still shows
  // c. The tabs drop a's entry the same way.
  ed.RemovePageControls(1);
  EXPECT_EQ(ed.PageCount(), 2);
  EXPECT_EQ(ed.CurrentPageIndex(), 2);
  EXPECT_EQ(ed.CurrentPagePath(), c);
  ASSERT_EQ(ed.TabSet()->count(), 2);
  EXPECT_EQ(ed.TabSet()->tabText(0), QStringLiteral("b.asm"));
  EXPECT_EQ(ed.TabSet()->tabText(1), QStringLiteral("c.asm"));
  // An index past the last page removes nothing.
  ed.RemovePageControls(5);
  EXPECT_EQ(ed.PageCount(), 2);
}

TEST_F(EditorPages, TabSelectionActivatesThePage) {
  OpenLines("a.asm", 3);
  OpenLines("b.asm", 3);
  ed.TabSet()->setCurrentIndex(0);
  // Choosing tab 0 activates page 1.
  EXPECT_EQ(ed.CurrentPageIndex(), 1);
}

TEST_F(EditorPages, LargeFileOpensWholeButCannotGrow) {
  QByteArray big;
  int lines = 0;
  // Lines are added until the text has more than 0x20000 + 100 characters. Each line is 31 bytes
  // but 30 characters, since CR LF counts as one, so bytes minus lines gives the character count.
  while (big.size() - lines <= 0x20000 + 100) {  // characters: a CR LF counts one
    big += "\tMOV\tA,#12H ; padding padding\r\n";
    ++lines;
  }
  const QString path = Write("big.asm", big);
  ASSERT_TRUE(ed.OpenFileInPage(path));
  const int length = Cur()->TextLength();
  EXPECT_GT(length, 0x20000);
  // For a file this large, the size panel adds a note that the clipboard is unavailable.
  EXPECT_EQ(ed.PanelText(3),
            QStringLiteral("file of size = %1 byte, Clipboard not function").arg(big.size()));
  Cur()->moveCursor(QTextCursor::End);
  Type(Cur(), QStringLiteral("xyz\n"));
  // Typing into the large page is refused: the length stays the same, the page is not marked
  // modified, and saving writes the original bytes back.
  EXPECT_EQ(Cur()->TextLength(), length);
  EXPECT_FALSE(ed.IsCurrentPageModified());
  ASSERT_TRUE(ed.SaveCurrentPageAs(path));
  EXPECT_EQ(Read(path), big);
}

TEST_F(EditorPages, SmallFileSizePanelAndCaretPanel) {
  OpenLines("a.asm", 3);
  Caret(2, 4);
  // The caret panel numbers lines and columns from 1, so Caret(2, 4) shows "3: 5".
  EXPECT_EQ(ed.PanelText(0), QStringLiteral("3: 5"));
  EXPECT_EQ(ed.PanelText(3), QStringLiteral("file of size = %1 byte").arg(Cur()->TextLength()));
  EXPECT_EQ(ed.PanelText(2), QStringLiteral("Insert"));
  Key(Cur(), Qt::Key_Insert);
  // Insert toggles overwrite, which shows in panel 2, in the page record and in the edit control
  // itself.
  EXPECT_EQ(ed.PanelText(2), QStringLiteral("Overwrite"));
  EXPECT_EQ(ed.PageRecord(1).Overwrite, 1);
  EXPECT_TRUE(Cur()->overwriteMode());
}

TEST_F(EditorPages, SizePanelGivesTheBytesOfTheFile) {
  // 32 bytes in fewer characters: Big5 characters and CR LF ends take two.
  const QString path = Write("Main.asm", kBig5Crlf);
  ASSERT_TRUE(ed.OpenFileInPage(path));
  ASSERT_LT(Cur()->TextLength(), 32);
  EXPECT_EQ(ed.PanelText(3), QStringLiteral("file of size = 32 byte"));
  // A typed Big5 character adds two bytes, a new line its CR LF.
  Caret(0, 4);
  Type(Cur(), QString::fromUtf8("新\n"));
  EXPECT_EQ(ed.PanelText(3), QStringLiteral("file of size = 36 byte"));
  ASSERT_TRUE(ed.SaveCurrentPageAs(path));
  EXPECT_EQ(Read(path).size(), 36);
  EXPECT_EQ(ed.PanelText(3), QStringLiteral("file of size = 36 byte"));
  // A UTF-8 file counts its UTF-8 bytes: three for "中".
  ASSERT_TRUE(ed.OpenFileInPage(Write("u.asm", "; \xE4\xB8\xAD\n")));
  EXPECT_EQ(Cur()->LineText(0), QString::fromUtf8("; 中"));
  // "; " (2 bytes), the character (3 bytes) and the "\n" (1 byte) make 6, so this file's LF end
  // counts one byte.
  EXPECT_EQ(ed.PanelText(3), QStringLiteral("file of size = 6 byte"));
  // A character that Big5 cannot hold (the page cannot be saved so) counts one.
  ASSERT_EQ(ed.NewFilePage(), 1);
  Type(Cur(), QString::fromUtf8("a\u00E9"));
  // "a" plus the character Big5 cannot hold count one byte each, giving 2.
  EXPECT_EQ(ed.PanelText(3), QStringLiteral("file of size = 2 byte"));
}

TEST_F(EditorPages, CloseQuestionAnsweredYesNoCancel) {
  const QString a = Write("a.asm", "a\r\n");
  const QString b = Write("b.asm", "b\r\n");
  ASSERT_TRUE(ed.OpenFileInPage(a));
  Type(Cur(), QStringLiteral("1"));
  ASSERT_TRUE(ed.OpenFileInPage(b));
  Type(Cur(), QStringLiteral("2"));

  // Cancel stops at once: nothing saved, false.
  dialogs.answer(MsgResult::Cancel);
  EXPECT_FALSE(ed.SaveModifiedFiles(QString(), false));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  // Pages are asked about in order, so the first question names a. With more than one modified
  // page the dialog also offers All.
  EXPECT_EQ(dialogs.messages()[0].text, "Save changes to " + a.toStdString() + "?");
  EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::None);
  EXPECT_EQ(dialogs.messages()[0].buttons, unsigned(MbYes | MbNo | MbCancel | MbAll));
  // Cancel on the first question ends the call before anything is written.
  EXPECT_EQ(Read(a), QByteArray("a\r\n"));

  // No for the first, Yes for the second.
  dialogs.clear();
  dialogs.answer(MsgResult::No);
  dialogs.answer(MsgResult::Yes);
  EXPECT_TRUE(ed.SaveModifiedFiles(QString(), false));
  EXPECT_EQ(dialogs.messages().size(), 2u);
  EXPECT_EQ(Read(a), QByteArray("a\r\n"));
  EXPECT_EQ(Read(b), QByteArray("2b\r\n"));
  // Page 1 was answered No, so it stays modified and a keeps its old bytes. Page 2 was saved and
  // is clean.
  EXPECT_TRUE(ed.IsPageModified(1));
  EXPECT_FALSE(ed.IsPageModified(2));
  EXPECT_EQ(ed.CurrentPageIndex(), 2);  // the page that was current stays current

  // Only one path: no All button, other pages not asked.
  dialogs.clear();
  dialogs.answer(MsgResult::Yes);
  EXPECT_TRUE(ed.SaveModifiedFiles(a.toUpper() == a ? a : a, false));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].buttons, unsigned(MbYes | MbNo | MbCancel));
  // Only page a is asked about and saved. b was already clean from the step before.
  EXPECT_EQ(Read(a), QByteArray("1a\r\n"));
}

TEST_F(EditorPages, AllSavesTheRestWithoutAsking) {
  const QString a = Write("a.asm", "a\r\n");
  const QString b = Write("b.asm", "b\r\n");
  ASSERT_TRUE(ed.OpenFileInPage(a));
  Type(Cur(), QStringLiteral("1"));
  ASSERT_TRUE(ed.OpenFileInPage(b));
  Type(Cur(), QStringLiteral("2"));
  dialogs.answer(MsgResult::All);
  EXPECT_TRUE(ed.SaveModifiedFiles(QString(), false));
  // All on the first question saves both pages after that single question.
  EXPECT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(Read(a), QByteArray("1a\r\n"));
  EXPECT_EQ(Read(b), QByteArray("2b\r\n"));
  // The save-all flag asks nothing at all.
  Type(Cur(), QStringLiteral("3"));
  dialogs.clear();
  EXPECT_TRUE(ed.SaveModifiedFiles(QString(), true));
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(Read(b), QByteArray("23b\r\n"));
}

TEST_F(EditorPages, UnnamedPageAsksForANameAndAddsAsm) {
  ed.NewFilePage();
  Type(Cur(), QStringLiteral("nop"));
  // With the file dialog cancelled, the page stays unsaved, yet SaveModifiedFiles still returns
  // true.
  dialogs.answerFile(std::nullopt);  // cancelled: left unsaved
  EXPECT_TRUE(ed.SaveModifiedFiles(QString(), true));
  EXPECT_TRUE(ed.IsCurrentPageModified());
  dialogs.answerFile(dir.filePath("named").toStdString());
  EXPECT_TRUE(ed.SaveModifiedFiles(QString(), true));
  // ".asm" is added to the chosen name, and the page takes the new path. No line end was typed, so
  // the file holds just "nop".
  EXPECT_EQ(ed.CurrentPagePath(), dir.filePath("named.asm"));
  EXPECT_EQ(Read(dir.filePath("named.asm")), QByteArray("nop"));
  // The unnamed page asked for a file name on each of the two calls.
  EXPECT_EQ(dialogs.fileDialogs(), 2);
}

TEST_F(EditorPages, ReopeningAModifiedFileKeepsItAfterCancel) {
  const QString a = Write("a.asm", "a\r\n");
  ASSERT_TRUE(ed.OpenFileInPage(a));
  Type(Cur(), QStringLiteral("edit"));
  OpenLines("other.asm", 2);
  dialogs.answer(MsgResult::Cancel);
  // Reopening a modified file asks first. Cancel keeps the edited page and makes it current in
  // place of other.asm, without adding a page.
  EXPECT_EQ(ed.OpenSourceFile(a), TEdOpenResult::KeptOpen);
  EXPECT_EQ(ed.PageCount(), 2);
  EXPECT_EQ(ed.CurrentPagePath(), a);
  EXPECT_EQ(Cur()->LineText(0), QStringLiteral("edita"));
  EXPECT_TRUE(ed.IsCurrentPageModified());
  // No: the page is read again from the file.
  dialogs.answer(MsgResult::No);
  // No drops the edits and reads the file again into the same page, so the page count stays 2.
  EXPECT_EQ(ed.OpenSourceFile(a), TEdOpenResult::Opened);
  EXPECT_EQ(ed.PageCount(), 2);
  EXPECT_EQ(ed.CurrentPagePath(), a);
  EXPECT_EQ(Cur()->LineText(0), QStringLiteral("a"));
  EXPECT_FALSE(ed.IsCurrentPageModified());
  // Unmodified: no question.
  dialogs.clear();
  // An unmodified page is reused silently.
  EXPECT_EQ(ed.OpenSourceFile(a), TEdOpenResult::Opened);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(ed.PageCount(), 2);
}

TEST_F(EditorPages, ReloadRefusesToDropUnsavedChanges) {
  const QString a = Write("a.asm", "a\r\n");
  ASSERT_TRUE(ed.OpenFileInPage(a));
  Type(Cur(), QStringLiteral("x"));
  // A modified page cannot be reloaded, and its text stays "xa".
  EXPECT_FALSE(ed.ReloadPage(1));
  EXPECT_EQ(Cur()->LineText(0), QStringLiteral("xa"));
  // Page 2 does not exist, so the reload fails.
  EXPECT_FALSE(ed.ReloadPage(2));
}

// The build saves every page and reads it again: a page that shows what its
// file holds keeps its undo history, one whose file changed shows the file.
TEST_F(EditorPages, ReloadAfterASaveKeepsTheUndoHistory) {
  const QString a = Write("a.asm", "; blink\r\n\tNOP\r\n");
  ASSERT_TRUE(ed.OpenFileInPage(a));
  Caret(0, 7);
  Type(Cur(), QStringLiteral("ZZ"));
  ASSERT_TRUE(ed.SaveModifiedFiles(QString(), true));
  // The file now holds exactly what the page shows, so the reload keeps the page's text, caret and
  // undo history.
  ASSERT_TRUE(ed.ReloadPage(1));
  EXPECT_EQ(Cur()->LineText(0), QStringLiteral("; blinkZZ"));
  EXPECT_FALSE(ed.IsCurrentPageModified());
  // The caret sits after "; blinkZZ", at 0-based column 9, which the panel shows as "1: 10".
  EXPECT_EQ(ed.PanelText(0), QStringLiteral("1: 10")) << "the caret stays";
  ed.UndoEdit();
  EXPECT_EQ(Cur()->LineText(0), QStringLiteral("; blink"));
  // Undo after the save makes the page differ from its file again, so it counts as modified.
  EXPECT_TRUE(ed.IsCurrentPageModified());
  EXPECT_EQ(ed.PanelText(1), QStringLiteral("Modified"));
  ASSERT_TRUE(ed.SaveCurrentPageAs(a));
  // Changed elsewhere: the page shows the file.
  Write("a.asm", "\tRET\r\n");
  ASSERT_TRUE(ed.ReloadPage(1));
  EXPECT_EQ(Cur()->LineText(0), QStringLiteral("\tRET"));
  // The reload shows the new file: "\tRET" and the empty line after its CR LF give two lines, and
  // the page is not modified.
  EXPECT_EQ(Cur()->LineCount(), 2);
  EXPECT_FALSE(ed.IsCurrentPageModified());
}
