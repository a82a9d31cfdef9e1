// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/box_window.h"

#include <QtGui/qguiapplication_platform.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace perna::view {

#if QT_CONFIG(xcb)
namespace {

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(c, 1, static_cast<uint16_t>(strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

Reply Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  return Reply(xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 256), nullptr),
               &std::free);
}

}  // namespace
#endif

namespace {

// Qt writes a box's window types when its X window is made and reads the
// toolbar attribute only for a window that exists: each X window a box gets
// (before it is mapped) is called a toolbar anew.
class ToolbarForOpenbox : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::WinIdChange) {
      auto* box = static_cast<QWidget*>(o);
      if (box->internalWinId()) {
        box->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, false);
        box->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, true);
      }
    }
    return QObject::eventFilter(o, e);
  }
};

}  // namespace

QString WindowManagerName() {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // The offscreen platform answers too, with no connection.
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return {};
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const xcb_atom_t name = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return {};
  // The window manager names a window of its own on the root window, and
  // gives that window its name (EWMH).
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    const Reply onRoot = Property(c, it.data->root, check, XCB_ATOM_WINDOW);
    if (!onRoot || xcb_get_property_value_length(onRoot.get()) != 4) continue;
    const xcb_window_t wm = *static_cast<xcb_window_t*>(xcb_get_property_value(onRoot.get()));
    const Reply named = Property(c, wm, name, utf8);
    if (!named) continue;
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(named.get())),
                             xcb_get_property_value_length(named.get()));
  }
#endif
  return {};
}

void MakeFixedBox(QWidget* box) {
  // With a close hint and no minimize or maximize hint, Qt's Motif hints
  // allow only close, move and resize, and a fixed size rules out
  // maximizing: enough for most window managers. openbox reads no Motif
  // hint about minimizing: it offers it on every dialog and leaves it out
  // only for a toolbar or a menu. There a box calls itself a toolbar first
  // (a dialog after it, as Qt says).
  box->setWindowFlags(kBoxFlags);
  if (WindowManagerName() == QLatin1String("Openbox")) {
    static auto* toolbar = new ToolbarForOpenbox(qApp);  // lives as long as the program
    box->installEventFilter(toolbar);
  }
}

}  // namespace perna::view
