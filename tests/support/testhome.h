#pragma once

#include <QString>
#include <QVariant>

class QTcpServer;

// The throw-away home of a test: where the program keeps its settings and
// finds its location file and local jobs file. Call before anything reads a
// setting or the home folder.
namespace TestHome {

//! Makes the program keep its settings in \a folder, away from the user's own.
void useSettingsFolder(const QString &folder);
//! Makes \a folder the home folder, where the location and local jobs files live.
void useHome(const QString &folder);
//! Writes the location file in \a home, so a start asks for no stacks folder
//! and uses \a location/stacks.
bool storeLocation(const QString &home, const QString &location);
//! Writes one program setting; an invalid \a value removes it.
bool setSetting(const QString &key, const QVariant &value);
//! The server host the program starts with.
bool setDefaultHost(const QString &host);
//! Makes \a silent listen on loopback and the default server host: it takes
//! the version request at start-up and never answers, so no reply touches the
//! window.
bool setSilentDefaultHost(QTcpServer &silent);

} // namespace TestHome
