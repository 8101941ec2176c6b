#pragma once

#include <QString>

struct xcb_connection_t;

/*!
    A small X client that plays the window manager's part for a test: it
    finds a top-level window by its caption and asks it to close, as a close
    button does.
*/
class XClient {
public:
    explicit XClient(const QString &display);
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool isConnected() const;
    //! The viewable top-level window whose name is \a caption; 0 when none.
    quint32 windowNamed(const QString &caption) const;
    //! Sends \a window the WM_DELETE_WINDOW message of the window manager
    //! protocols, when the window takes part in them; true when sent.
    bool askToClose(quint32 window) const;

private:
    quint32 atom(const char *name) const;
    QString nameOf(quint32 window) const;

    xcb_connection_t *connection = nullptr;
    quint32 root = 0;
};
