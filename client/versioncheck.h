#pragma once

#include <QString>

#include <optional>

// What the start-up version check decides, apart from the window that asks.
namespace VersionCheck {

//! The program's own version caption; the server's answer is measured against it.
QString ownCaption();

/*!
    The newer version that \a reply names, whitespace-simplified, when that
    text sorts strictly after \a mine (simplified too) by plain character
    values; nothing otherwise. No number is read out of either text, so
    "1.10" sorts before "1.7".
*/
std::optional<QString> newerVersion(const QString &mine, const QString &reply);

//! The text of the download offer for the newer version \a theirs.
QString offerText(const QString &theirs);

} // namespace VersionCheck
