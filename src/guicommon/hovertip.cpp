/*
 * Hides a hover tip on events of the widget under the mouse: a guard object parented to the tip
 * watches that widget and hides the tip on leave, context menu, window deactivation or hide.
 */
#include "guicommon/hovertip.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace kyvor {

namespace {

class TTipGuard final : public QObject {
 public:
  TTipGuard(QWidget* tip, QWidget* area) : QObject(tip), tip_(tip) {
    area->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Leave:
      case QEvent::ContextMenu:
      case QEvent::WindowDeactivate:
      case QEvent::Hide: tip_->hide(); break;
      default: break;
    }
    // The event is passed on, not consumed, so the area still handles it.
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* tip_;
};

}  // namespace

void HideTipAwayFrom(QWidget* tip, QWidget* area) {
  if (tip && area) new TTipGuard(tip, area);
}

}  // namespace kyvor
