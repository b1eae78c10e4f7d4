#pragma once
// Texts of the editor and its dialogs from the bilingual text table, in the
// current language, ready for Qt.
#include <QString>

#include "base/lang.h"

namespace kyvor {

inline QString EdText(int row) { return QString::fromStdString(LangTextUtf8(row)); }

// A button's text with its key: the key's letter marked where the text has
// it, else the key added in brackets, as the table's Chinese captions have it.
inline QString EdTextWithKey(int row, QChar key) {
  const QString text = EdText(row);
  const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
  if (at >= 0) return text.left(at) + QLatin1Char('&') + text.mid(at);
  return text + QStringLiteral("(&") + key + QLatin1Char(')');
}

}  // namespace kyvor
