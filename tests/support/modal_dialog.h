#pragma once
// A modal dialog opened over a window of the GUI tests, as a message box or
// the keypad opens over it: the window is made the active one first, the
// dialog takes the activation from it, `look` runs while the dialog is open
// and the dialog then closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kyvor::test {

inline void WhileADialogIsOpenOver(QWidget& window, const std::function<void()>& look) {
  window.activateWindow();
  QApplication::processEvents();
  ASSERT_TRUE(window.isActiveWindow());
  QDialog dialog(&window);
  QTimer::singleShot(0, &dialog, [&] {
    QApplication::processEvents();  // the dialog takes the activation
    look();
    dialog.reject();
  });
  dialog.exec();
}

}  // namespace kyvor::test
