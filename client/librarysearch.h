#pragma once

#include <QString>

/*!
    The slide library's search page for \a slide on \a webHost, as the
    browser is given it. The slide comes from a server reply, so it is
    percent-encoded: a name holding "&", "#" or a space still reaches the
    page whole, as the value of slide_id. Ordinary names are unchanged.
*/
QString librarySearchUrl(const QString &webHost, const QString &slide);
