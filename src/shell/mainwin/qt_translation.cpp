#include "shell/mainwin/qt_translation.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <iterator>
#include <vector>

namespace kyvor {

TQtTranslation::TQtTranslation() { Ky_Lang().AddCaptionTarget(this); }

TQtTranslation::~TQtTranslation() {
  Ky_Lang().RemoveCaptionTarget(this);
  if (!installed_.isEmpty()) QCoreApplication::removeTranslator(&translator_);
}

QString TQtTranslation::CatalogueName(int language, bool simplified) {
  if (language == LangEnglish) return QString();
  return simplified ? QStringLiteral("qtbase_zh_CN") : QStringLiteral("qtbase_zh_TW");
}

namespace {

// The window menu of a frame of the document area: Qt gives it its items
// once, in the language of that moment, and leaves them so. They take Qt's
// texts again in the language now.
void RetranslateFrameMenu(QMdiSubWindow& frame) {
  // Qt's own texts of the items, in the menu's order.
  static const char* const kItems[] = {"&Restore",  "&Move",        "&Size", "Mi&nimize",
                                       "Ma&ximize", "Stay on &Top", "&Close"};
  QMenu* menu = frame.systemMenu();
  if (!menu) return;
  std::vector<QAction*> items;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) items.push_back(a);
  if (items.size() != std::size(kItems)) return;  // another menu than Qt's own
  for (size_t i = 0; i < items.size(); ++i) items[i]->setText(QMdiSubWindow::tr(kItems[i]));
}

}  // namespace

void TQtTranslation::ApplyMenuCaptions() {
  const QString wanted = CatalogueName(Ky_Lang().Language, Ky_Lang().ConvertsToGB());
  if (wanted == installed_) return;
  if (!installed_.isEmpty()) QCoreApplication::removeTranslator(&translator_);
  installed_.clear();
  if (!wanted.isEmpty() &&
      translator_.load(wanted, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(&translator_))
    installed_ = wanted;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) RetranslateFrameMenu(*frame);
}

}  // namespace kyvor
