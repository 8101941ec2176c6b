#pragma once

#include <QString>

/*!
    The server path of a slide's file in \a folder ("small_slides",
    "whole_slides", "fiducials"): "/" + folder + "/" + name, with \a name
    percent-encoded as one path segment (each Latin-1 byte of the name on
    its own, as the server stores it), so that a name from a reply cannot
    reach another folder or add a query. Ordinary slide names (letters,
    digits, "-", "_", ".", "~") come out unchanged; an empty name gives the
    folder itself.

    A name of "." or ".." would still lead out of the folder once the URL is
    resolved: for those the result is empty and nothing should be fetched.
*/
QString slideFilePath(const QString &folder, const QString &name);

/*!
    \a name percent-encoded as one path segment (the encoding slideFilePath
    uses), for paths that add to the name, such as a scope's fiducials file.
*/
QString slidePathSegment(const QString &name);
