/*
 * Adapts the main window and its forms to IPlacementForms, so that TRestoreWin can read and set
 * their placements. The form list is rebuilt on every call: the main window first, then each
 * existing view in ViewRows order, then the revision viewer when there is one, so an index holds
 * only while that set is unchanged. Views are document-area subwindows handled through
 * TKYMAIN::ViewPlacement and PlaceView, which keep a pending place in places_ for a view whose
 * frame does not exist yet. Other forms are placed directly, and an event filter on the main
 * window runs ShowHook at its first show.
 */
#include "shell/options/placement_forms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "shell/mainwin/main_window.h"
#include "shell/mainwin/revision_viewer.h"
#include "shell/mainwin/views.h"
#include "shell/options/user_files.h"

namespace kyvor {

namespace {

TWindowState StateOf(Qt::WindowStates s) {
  // Minimized is tested first, so a state with both flags reads as minimized.
  if (s & Qt::WindowMinimized) return TWindowState::Minimized;
  if (s & Qt::WindowMaximized) return TWindowState::Maximized;
  return TWindowState::Normal;
}

Qt::WindowStates QtState(TWindowState s) {
  switch (s) {
    case TWindowState::Minimized: return Qt::WindowMinimized;
    case TWindowState::Maximized: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
  }
}

TFormPlacement PlacementOf(const QRect& r, Qt::WindowStates state, bool visible) {
  TFormPlacement p;
  p.Left = r.x();
  p.Top = r.y();
  p.Width = r.width();
  p.Height = r.height();
  p.State = StateOf(state);
  p.Visible = visible;
  return p;
}

QRect RectOf(const TFormPlacement& p) { return QRect(p.Left, p.Top, p.Width, p.Height); }

}  // namespace

TKyFormPlacements::TKyFormPlacements(TKYMAIN& main) : main_(main) {
  main_.installEventFilter(this);
}

TKyFormPlacements::~TKyFormPlacements() { main_.removeEventFilter(this); }

std::unique_ptr<TRestoreWin> TKyFormPlacements::MakeRestoreWin() {
  const std::string program = Shell().ProgramFile;
  std::string base, fallback;
  if (!program.empty()) {
    // Without a program path, both stay empty and the component reads and writes no file.
    base = PlacementFileName(program, std::string());
    fallback = UserConfigFolder();
  }
  auto win = std::make_unique<TRestoreWin>(*this, base, fallback);
  // Only a plain pointer is kept: the caller owns the component, and eventFilter calls it at the
  // first show.
  restoreWin_ = win.get();
  return win;
}

bool TKyFormPlacements::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &main_ && event->type() == QEvent::Show) {
    // The hook runs once.
    main_.removeEventFilter(this);
    // The filter is already off here, so Show events that the hook itself causes do not come back
    // to this method.
    if (restoreWin_) restoreWin_->ShowHook();
  }
  // The event is passed on, never consumed here.
  return QObject::eventFilter(watched, event);
}

std::vector<TKyFormPlacements::Form> TKyFormPlacements::forms() const {
  std::vector<Form> v;
  v.push_back({&main_, main_.objectName().toStdString(), false});
  const TKyForms& f = main_.Forms();
  for (const TViewRow& row : ViewRows()) {
    QWidget* w = f.views[row.index];
    // A view that does not exist is skipped, which shifts the index of every form after it.
    if (w) v.push_back({w, row.formName, true});
  }
  if (f.revision) v.push_back({f.revision, f.revision->objectName().toStdString(), false});
  return v;
}

TKyFormPlacements::Form TKyFormPlacements::formAt(int form) const {
  const std::vector<Form> v = forms();
  // An index out of range gives a null form with an empty name, which the methods below treat as
  // nothing to read or place.
  return form >= 0 && form < static_cast<int>(v.size()) ? v[form] : Form{nullptr, {}, false};
}

int TKyFormPlacements::FormCount() const { return static_cast<int>(forms().size()); }

std::string TKyFormPlacements::FormName(int form) const { return formAt(form).name; }

bool TKyFormPlacements::ReadPlacement(int form, TFormPlacement& placement) const {
  const Form f = formAt(form);
  if (!f.widget) return false;
  if (f.view) {
    QRect r;
    Qt::WindowStates state;
    int stack = 0;
    if (!main_.ViewPlacement(f.widget, r, state, stack)) return false;
    placement = PlacementOf(r, state, main_.IsViewShowing(f.widget));
    placement.Stack = stack;
    return true;
  }
  // A window never shown nor placed keeps the window system's place.
  QWidget* w = f.widget;
  if (!w->windowHandle() && !w->testAttribute(Qt::WA_Moved)) return false;
  // Left and Top of the window with its frame (as move() puts it), the size
  // of its inside (as resize() makes it).
  const bool normal = !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
  // For a maximized or minimized window, normalGeometry is taken, so the file keeps the rectangle
  // the window returns to.
  placement = PlacementOf(normal ? QRect(w->pos(), w->size()) : w->normalGeometry(),
                          w->windowState(), w->isVisible());
  return true;
}

bool TKyFormPlacements::DesignedPosition(int form) const {
  const Form f = formAt(form);
  // True for every form except the main window.
  return f.widget && f.widget != &main_;
}

bool TKyFormPlacements::SizeableBorder(int form) const {
  const Form f = formAt(form);
  if (!f.widget) return false;
  // Views always count as sizeable; other windows count as sizeable when their minimum and maximum
  // sizes differ.
  return f.view || f.widget->minimumSize() != f.widget->maximumSize();
}

void TKyFormPlacements::AreaSize(int form, int32_t& width, int32_t& height) const {
  // Used only when there is no primary screen.
  QSize size(1024, 768);
  if (formAt(form).view) {
    size = main_.mdiArea()->viewport()->size();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The primary screen's whole geometry, not only its available part.
    size = screen->geometry().size();
  }
  width = size.width();
  height = size.height();
}

void TKyFormPlacements::ApplyPlacement(int form, const TFormPlacement& placement) {
  const Form f = formAt(form);
  if (!f.widget) return;
  if (f.view) {
    main_.PlaceView(f.widget, RectOf(placement), QtState(placement.State), placement.Stack);
    return;
  }
  QWidget* w = f.widget;
  w->move(placement.Left, placement.Top);
  // A fixed-size window is only moved.
  if (SizeableBorder(form)) w->resize(placement.Width, placement.Height);
  w->setWindowState(QtState(placement.State));
}

// ---------------------------------------------------------------------------
// The main window's side: the places of its views

bool TKYMAIN::ViewPlacement(QWidget* form, QRect& rect, Qt::WindowStates& state, int& stack) const {
  auto it = places_.find(form);
  if (QMdiSubWindow* frame = ViewFrame(form)) {
    // A view still at its default place reports nothing, so no entry is recorded for it.
    if (HoldsDefaultPlace(form)) return false;
    rect = frame->geometry();
    state = frame->windowState();
    stack = StackingRanks()[form];
    return true;
  }
  // Not shown yet: the place it is waiting with.
  if (it == places_.end() || !it->second.restored) return false;
  rect = it->second.restoredRect;
  state = it->second.restoredState;
  stack = it->second.restoredStack;
  return true;
}

void TKYMAIN::PlaceView(QWidget* form, const QRect& rect, Qt::WindowStates state, int stack) {
  TPlace& p = places_[form];
  // Marking the place as restored lets ViewPlacement report it even before the view's frame
  // exists; the stack is only stored here.
  p.managed = false;
  p.restored = true;
  p.restoredRect = rect;
  p.restoredState = state;
  p.restoredStack = stack;
  if (QMdiSubWindow* frame = ViewFrame(form)) {
    frame->setWindowState(state);
    frame->setGeometry(rect);
  }
}

}  // namespace kyvor
