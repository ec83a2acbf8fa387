/*
 * Asks the X server, through Qt's own connection, whether a window manager is running.
 * WindowManagerRuns resolves the property's atom, reads the window it names on the root, then
 * reads the same property on that window; each helper waits for its reply and turns a failed
 * request into a none value. Builds without QUENDRIX_X11 answer true.
 */
#include "WindowManager.h"

#include <QGuiApplication>

#ifdef QUENDRIX_X11
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace skin {
#ifdef QUENDRIX_X11
namespace {

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name, int length)
{
    // The 1 asks for an existing atom only, so a name no client has used yields XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, length, name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window a window's _NET_SUPPORTING_WM_CHECK names; none where it names none.
xcb_window_t checkWindowOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t check)
{
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A missing property comes back with type none; the length check keeps the read below inside
    // the value.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

bool WindowManagerRuns()
{
    // Null when an X11 build runs on another Qt platform, such as Wayland; the answer is then
    // true.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    static constexpr char Name[] = "_NET_SUPPORTING_WM_CHECK";
    const xcb_atom_t check = atomNamed(connection, Name, int(sizeof Name - 1));
    if (!screen || check == XCB_ATOM_NONE)
        return false;
    // The manager's own window names itself too: a name left behind by a manager that ended names nothing.
    const xcb_window_t named = checkWindowOf(connection, screen->root, check);
    return named != XCB_WINDOW_NONE && checkWindowOf(connection, named, check) == named;
}
#else
bool WindowManagerRuns()
{
    return true;
}
#endif

} // namespace skin
