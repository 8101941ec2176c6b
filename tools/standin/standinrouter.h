#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

// One answer of the stand-in service: a status and either a body held in
// memory or a file to stream.
struct StandinAnswer {
    int status = 200;
    QByteArray body;
    QString filePath;
    QByteArray contentType = "text/plain";
    // Sent as the Location header when not empty.
    QByteArray location;

    static StandinAnswer error(int status);
};

/*!
    Answers the requests of the service from a data folder:

    \list
    \li version.txt          "/cgi-bin/vorsk?f=zelvaversion"
    \li password.txt         the list password that "l"/"p" requests must carry (optional)
    \li jobs.txt, cases.txt  the job list (f=ja) for list mode 1 and 2
    \li users/<l>.txt, strains/<l>.txt  the filtered job list (f=ju), the name
                             percent-encoded ("strains/C57BL%2F6J.txt")
    \li jobs/<job>/{stacks,scope,bad}.txt, cases/<case>/{stacks,scope,bad}.txt
                             the stack lists (f=jl, f=sl), scopes (f=jla, f=sla)
                             and bad stack lists (f=sbl)
    \li stacks/<stack line>  the stack files (their URL answers f=sg, their
                             image count f=ss)
    \li small_slides/, whole_slides/, fiducials/  served as they are
    \endlist

    Query keys must come in the order the client sends them; anything else is
    a "400 Bad Request", so a misbuilt URL shows. Names taken from a request
    never leave their folder: separators, leading dots and links out of the
    data folder are refused.
*/
class StandinRouter {
public:
    explicit StandinRouter(const QString &dataDir);

    // \a target is the request target as it arrived; \a host is the
    // "host:port" the client used, for the stack file URLs.
    StandinAnswer answer(const QString &target, const QString &host) const;

private:
    StandinAnswer tallex(const QString &query, const QString &host) const;
    StandinAnswer textFile(const QString &relativePath, bool emptyWhenMissing = false) const;
    StandinAnswer staticFile(const QString &folder, const QString &encodedName) const;
    StandinAnswer stackImageCount(const QString &stackLine) const;
    QString safeFile(const QString &folder, const QString &name) const;
    bool passwordMatches(const QString &password) const;

    QDir root;
    QString canonicalRoot;
};
