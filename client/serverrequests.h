#pragma once

#include <QString>

#include <optional>

// Everything the client asks of the server's scripts, in one place: the URL
// scheme, one builder per request, the list modes the requests carry and the
// task names a pool channel holds while its request is out. Values go into
// the queries unchanged; only a stack line is joined by "%20". The slide
// images and fiducials files are static paths (slidefilepath.h, fiducials.h).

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

//! Counting jobs or the cases of the image library.
enum class ListMode { Jobs, Library };

//! The text a list mode is kept and sent as (query key c): "1" jobs, "2" library.
QString listModeText(ListMode mode);

/*!
    The list mode whose text is \a text, exactly; nothing for any other text,
    such as the empty one before the first connect.
*/
std::optional<ListMode> listModeOf(const QString &text);

// The task names, compared exactly by the reply dispatcher (replytask.h).
namespace ServerTask {
constexpr QLatin1String connect("connect");
constexpr QLatin1String version("version");
constexpr QLatin1String fileTime("get file time"); // no request carries it
constexpr QLatin1String jobSelect("job select");
constexpr QLatin1String scope("get scope");
constexpr QLatin1String slide("get slide");
constexpr QLatin1String size("get size");
constexpr QLatin1String stackPath("get stack path");
constexpr QLatin1String download("download");
} // namespace ServerTask

// The full URL of each request to \a host. A \a listMode given as text is
// sent as it stands, empty or not; a ListMode picks the request's form.
namespace ServerRequest {

//! The version request: the newest version's name.
QString versionUrl(const QString &host);

//! All jobs or cases: f=ja, c.
QString jobListUrl(const QString &host, const QString &listMode);

//! The jobs of one user or the cases of one strain: l, p, f=ju, c.
QString filteredJobListUrl(
    const QString &host, const QString &name, const QString &password, const QString &listMode);

//! The stacks of a job (f=jl, j) or of a case (f=sl, s).
QString stackListUrl(const QString &host, ListMode mode, const QString &jobOrCase);

//! The scope of a job (f=jla, j) or of a case (f=sla, s).
QString scopeUrl(const QString &host, ListMode mode, const QString &jobOrCase);

//! The size of a stack: l, p, f=ss, s (the stack line), c.
QString stackSizeUrl(const QString &host, const QString &user, const QString &password,
    const QString &stackLine, const QString &listMode);

//! The stack path request: f=sg, s (the stack line), c. The reply names the stack file's URL.
QString stackPathUrl(const QString &host, const QString &stackLine, const QString &listMode);

/*!
    The stack positions of a job or case, for the whole-slide preview: as
    stackListUrl(), a job's with c added (f=jl, j, c; f=sl, s).
*/
QString stackPositionListUrl(const QString &host, ListMode mode, const QString &jobOrCase);

//! The bad stacks of a job or case: f=sbl, s, c.
QString badStackListUrl(const QString &host, ListMode mode, const QString &jobOrCase);

} // namespace ServerRequest
