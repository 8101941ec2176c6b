#pragma once

#include <QString>

class QIODevice;

// The program's settings. Plain values live in the INI file (organisation
// "Zelva", application "Zelva 3-D"); secrets never do: they come from the
// environment or from a secrets file beside the INI file that only its owner
// may read.
namespace Settings {

QString defaultServerHost();
QString libraryWebHost();
QString slideDbHost();
QString slideDbUser();
// Optional ways to reach the slide-database server besides its host; unset,
// the driver's own defaults hold (port 3306, the client library's socket).
int slideDbPort();
QString slideDbSocket();
// Seconds the slide-database driver waits to reach the server and for each
// read and write after that, so a server that stops answering cannot hold
// the program for long.
int slideDbConnectTimeout();
int slideDbReadTimeout();
int slideDbWriteTimeout();
// Seconds a transfer may go without a byte before it ends as a failure.
int transferInactivityTimeout();

// Secrets: ZELVA_LIST_PASSWORD / ZELVA_DB_PASSWORD, else the secrets file.
QString listPassword();
QString slideDbPassword();

// The secrets file: "<folder of the INI file>/secrets", lines "key=value"
// with the keys "list_password" and "db_password".
QString secretsFilePath();

// Reads one key of the secrets file. A file that others may read is refused:
// the result is empty and *error (when given) says why, without the secret.
QString readSecret(const QString &key, QString *error = nullptr);

// The value of key in the "key=value" lines of a secrets file, or empty.
QString secretIn(QIODevice &lines, const QString &key);

} // namespace Settings
