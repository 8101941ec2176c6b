/*
 * Talks X11 through XCB to find a viewable top-level window by its UTF-8 caption and send it the
 * WM_DELETE_WINDOW client message. The constructor connects and takes a root window; root stays 0
 * when connecting fails, which isConnected and windowNamed check. Each query sends one request,
 * waits on its reply and frees that reply with free.
 */
#include "xclient.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

XClient::XClient(const QString &display)
{
    connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection))
        return;
    // Takes the first screen listed in the setup.
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

XClient::~XClient()
{
    // Runs even after a failed connect, since xcb_connect always hands back a connection to be
    // released.
    xcb_disconnect(connection);
}

bool XClient::isConnected() const
{
    return root != 0 && !xcb_connection_has_error(connection);
}

quint32 XClient::atom(const char *name) const
{
    // Only-if-exists is 0, so the server creates an unknown name's atom instead of answering none.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const quint32 found = reply ? reply->atom : quint32(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

QString XClient::nameOf(quint32 window) const
{
    // The toolkit sets both; _NET_WM_NAME carries the caption in UTF-8.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
        nullptr);
    QString name;
    // A window without the property, or of another type, yields an empty name.
    if (reply && reply->format == 8)
        name = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
            xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

quint32 XClient::windowNamed(const QString &caption) const
{
    if (!isConnected())
        return 0;
    xcb_query_tree_reply_t *tree
        = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return 0;
    quint32 found = 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    // Only the root's direct children are looked at, in the server's bottom-to-top stacking order;
    // the first match wins.
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable && nameOf(children[i]) == caption)
            found = children[i];
    }
    std::free(tree);
    return found;
}

bool XClient::askToClose(quint32 window) const
{
    const quint32 protocols = atom("WM_PROTOCOLS");
    const quint32 deleteWindow = atom("WM_DELETE_WINDOW");
    // A window manager sends the message only to a window that lists it.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, protocols, XCB_ATOM_ATOM, 0, 64), nullptr);
    bool listed = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The value length is in bytes, four per atom.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            listed = listed || atoms[i] == deleteWindow;
    }
    std::free(reply);
    if (!listed)
        return false;

    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the window itself with an empty event mask, so it reaches the client that created
    // it.
    xcb_send_event(
        connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    // Without the flush the request could stay in the output buffer.
    return xcb_flush(connection) > 0;
}
