#pragma once
// What the programs run under a real X server share: one line per check on
// standard output, what the X server tells of a window, and waiting for the
// window manager to do its part.
#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace onx {

inline int failures = 0;

inline void check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok" : "FAILED", what);
  std::fflush(stdout);
  if (!ok) ++failures;
}

inline xcb_connection_t* connection() {
  return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline xcb_atom_t atom(const char* name) {
  xcb_connection_t* c = connection();
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
  free(r);
  return a;
}

inline bool viewable(const QWidget& w) {
  xcb_connection_t* c = connection();
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w.winId())), nullptr);
  const bool on = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  free(r);
  return on;
}

// The window's frame where the X server has it once the window manager has
// framed and shown the window; empty before. The program's own idea of the
// frame is not asked: it is what is being checked. Read with the server held,
// so that a window manager busy with the window is not caught half way.
inline QRect frameOnScreen(const QWidget& w) {
  if (!viewable(w)) return {};
  xcb_connection_t* c = connection();
  const auto id = xcb_window_t(w.winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t extentsName = atom("_NET_FRAME_EXTENTS");
  xcb_grab_server(c);
  const xcb_get_property_cookie_t extentsAsked = xcb_get_property(c, 0, id, extentsName, XCB_ATOM_CARDINAL, 0, 4);
  const xcb_get_geometry_cookie_t sizeAsked = xcb_get_geometry(c, id);
  const xcb_translate_coordinates_cookie_t atAsked = xcb_translate_coordinates(c, id, root, 0, 0);
  xcb_ungrab_server(c);
  xcb_get_property_reply_t* extents = xcb_get_property_reply(c, extentsAsked, nullptr);
  xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, sizeAsked, nullptr);
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(c, atAsked, nullptr);
  QRect frame;
  if (extents && size && at && xcb_get_property_value_length(extents) == 16) {
    // Left, right, top, bottom.
    const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents));
    frame = QRect(at->dst_x, at->dst_y, size->width, size->height)
                .marginsAdded(QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3])));
  }
  free(extents);
  free(size);
  free(at);
  return frame;
}

// Runs the event loop until `done` holds or `ms` have passed: long enough for
// a window manager on a machine busy with other tests in a sanitized build,
// and no longer when the condition holds. The loop sleeps between events; a
// tick wakes it now and then for what the X server changes without telling
// the program.
inline bool settleUntil(const std::function<bool()>& done, int ms = 30000) {
  const QDeadlineTimer deadline(ms);
  QTimer tick;
  tick.start(20);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace onx
