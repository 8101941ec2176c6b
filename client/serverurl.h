#pragma once

#include <QString>

/*!
    The URL of a server request: "http://", the server host as given (not
    simplified, not encoded), then \a pathAndQuery.
*/
QString serverUrl(const QString &host, const QString &pathAndQuery);

/*!
    A stack line as it goes into a request: its white space simplified, its
    words 0, 1 and 2 (slide, x, y; missing ones empty) joined by "%20".
    Further words are dropped; nothing else is encoded.
*/
QString stackLineQuery(const QString &stackLine);
