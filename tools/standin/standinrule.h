#pragma once

#include <QList>
#include <QString>

#include <optional>

// One way the stand-in service can be told to misbehave for some requests.
//
// A rule names the requests it applies to by a pattern: the request target
// exactly as it arrives (path and query, still percent-encoded), or a path
// alone (then every query of that path matches), or a prefix ending in "*".
//
// Written as one line: "<pattern> status <code>", "<pattern> delay <ms>",
// "<pattern> slow <bytes per piece> <ms between pieces>",
// "<pattern> chunked <bytes per chunk> <ms between chunks>" or
// "<pattern> cut <bytes>"; "#" starts a comment line. A slow body keeps its
// Content-Length, as the real service sends it; a chunked one announces no
// length. A cut body is announced at its full length, as on a dropped line.
// A 3xx status points its Location back at the request's own target.
struct StandinRule {
    enum Kind { Status, Delay, Slow, Chunked, Cut };

    QString pattern;
    Kind kind = Status;
    int value = 0;
    int interval = 0;

    bool matches(const QString &target) const;

    static std::optional<StandinRule> parse(const QString &line);
    static QList<StandinRule> parseAll(const QString &text);
};

// What the rules make of one request; zero or negative fields leave the
// answer as it is.
struct StandinPlan {
    int status = 0;
    int delayMs = 0;
    int slowChunk = 0;
    int slowIntervalMs = 0;
    bool chunked = false; // the slow body as chunks, without a Content-Length
    qint64 cutAt = -1;

    // The last matching rule of each kind wins.
    static StandinPlan forTarget(const QList<StandinRule> &rules, const QString &target);
};
