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
    //! What the server wrote to its error output, for a failure's message.
    QByteArray errors();

private:
    QProcess server;
    QString display;
};
