#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

/*!
    A display of the test's own: an Xvfb server on a display number it finds
    free itself, stopped by stop() or the destructor. The server runs in
    \a environment, so whatever it starts can be told by that environment.
*/
class XvfbDisplay {
public:
    explicit XvfbDisplay(const QProcessEnvironment &environment);
    ~XvfbDisplay();

    //! Starts the server and waits until it takes connections.
    bool start();
    //! ":<number>", as DISPLAY holds it; empty until started.
    QString name() const;
    //! Ends the server and waits for it; true when it is gone.
    bool stop();
    //! The server's process, 0 when it is not running.
    qint64 processId() const;
    //! Why start() failed: the start's error or what the server wrote to its
    //! error output.
    QString failure();

private:
    QProcess server;
    QString display;
};
