#include "xvfbdisplay.h"

XvfbDisplay::XvfbDisplay(const QProcessEnvironment &environment)
{
    server.setProcessEnvironment(environment);
}

XvfbDisplay::~XvfbDisplay()
{
    stop();
}

bool XvfbDisplay::start()
{
    // With -displayfd the server picks a display number nobody uses and
    // writes it to the given descriptor once it accepts connections, so
    // there is neither a race for the number nor a guess at readiness.
    server.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1024x768x24") });
    if (!server.waitForStarted(30000))
        return false;
    // Generous: a busy machine can take long to start a server.
    while (!server.canReadLine()) {
        if (server.state() != QProcess::Running || !server.waitForReadyRead(60000))
            return false;
    }
    bool number = false;
    const int displayNumber = server.readLine().trimmed().toInt(&number);
    if (!number)
        return false;
    display = QStringLiteral(":%1").arg(displayNumber);
    return true;
}

QString XvfbDisplay::name() const
{
    return display;
}

bool XvfbDisplay::stop()
{
    if (server.state() == QProcess::NotRunning)
        return true;
    server.terminate();
    if (!server.waitForFinished(30000)) {
        server.kill();
        server.waitForFinished(30000);
    }
    return server.state() == QProcess::NotRunning;
}

qint64 XvfbDisplay::processId() const
{
    return server.processId();
}

QString XvfbDisplay::failure()
{
    return QStringLiteral("Xvfb: ") + server.errorString() + u'\n'
        + QString::fromLocal8Bit(server.readAllStandardError());
}
