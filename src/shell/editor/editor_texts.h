#pragma once
// Texts of the editor and its dialogs from the bilingual text table, in the
// current language, ready for Qt.
#include <QString>

#include "base/lang.h"

namespace kyvor {

inline QString EdText(int row) { return QString::fromStdString(LangTextUtf8(row)); }

// The text of a menu item's row without the key it names in brackets at its
// end ("Replace(&R)" gives "Replace"), as a window's title shows it.
inline QString EdTextWithoutKey(int row) {
  QString text = EdText(row);
  if (text.size() >= 4 && text.endsWith(QLatin1Char(')')) &&
      text.mid(text.size() - 4, 2) == QStringLiteral("(&"))
    text.chop(4);
  return text;
}

// A button's text with its key: the key's letter marked where the text has
// it, else the key added in brackets, as the table's Chinese captions have it.
inline QString EdTextWithKey(int row, QChar key) {
  const QString text = EdTextWithoutKey(row);
  const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
  if (at >= 0) return text.left(at) + QLatin1Char('&') + text.mid(at);
  return text + QStringLiteral("(&") + key + QLatin1Char(')');
}

}  // namespace kyvor
