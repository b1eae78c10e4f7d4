#pragma once
// Qt's own texts in the language of the text table.
#include <QString>
#include <QTranslator>

#include "base/lang.h"

namespace kyvor {

// The texts Qt draws itself (the standard buttons of the message boxes, the
// file and font dialogs, the context menus of text fields) follow the
// language switch: with Chinese, Qt's Chinese catalogue of the Qt 6
// translations package is installed for the application (traditional
// characters, or simplified on a simplified-Chinese system, as the text
// table's texts are shown); with English it is removed again. Without the
// catalogue Qt's texts stay English.
class TQtTranslation final : public ILangCaptionTarget {
 public:
  TQtTranslation();  // a caption target from its creation
  ~TQtTranslation() override;
  // The first caption group: the catalogue of Ky_Lang()'s language.
  void ApplyMenuCaptions() override;
  // The catalogue a language needs ("qtbase_zh_TW", "qtbase_zh_CN"); empty
  // for English.
  static QString CatalogueName(int language, bool simplified);
  // The catalogue installed now (empty: none).
  const QString& Installed() const { return installed_; }

 private:
  QTranslator translator_;
  QString installed_;
};

}  // namespace kyvor
