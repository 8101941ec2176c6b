#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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
// The longest bound in seconds that any of the settings below takes: one day.
// A larger value is cut to it; a missing, non-numeric or non-positive one
// takes the setting's default.
constexpr int MaxBoundSeconds = 24 * 60 * 60;

// Seconds the slide-database driver waits to reach the server and for each
// read and write after that, so a server that stops answering cannot hold
// the program for long.
int slideDbConnectTimeout();
int slideDbReadTimeout();
int slideDbWriteTimeout();
// Seconds a transfer may go without a byte before it ends as a failure.
int transferInactivityTimeout();

// Secrets: ZELVA_LIST_PASSWORD / ZELVA_DB_PASSWORD, else the secrets file,
// which is read once, at the first secret needed, and kept from then on; a
// refusal is warned about on the console that once.
QString listPassword();
QString slideDbPassword();

// The secrets file: "<folder of the INI file>/secrets", lines "key=value"
// with the keys "list_password" and "db_password".
QString secretsFilePath();

// The largest secrets file that is read. A real one holds two short lines
// and perhaps a few comments, well under a kilobyte; 64 KiB leaves room for
// any comments while a mistaken path (a log, an image) is refused unread.
constexpr qint64 MaxSecretsFileSize = 64 * 1024;

// The whole secrets file, or nothing when there is none. A file that others
// may read, one over MaxSecretsFileSize, a folder, a FIFO or a device under
// the name is refused without reading it or waiting for it: the result is
// empty and *error (when given) says why, without the secret.
QByteArray readSecretsFile(QString *error = nullptr);

// The value of key in the "key=value" lines of a secrets file, or empty.
QString secretIn(QIODevice &lines, const QString &key);

// Tests only: the next secret needed reads the secrets file again.
void forgetSecretsFileForTests();

} // namespace Settings
