#pragma once

#include <QString>

#include <functional>

/*!
    Hands web pages to the user's browser. Every page the program opens goes
    through launchUrl(), so tests can put their own launcher in its place.
*/
namespace UrlLauncher {

//! A launcher: takes the URL text exactly as the program built it.
using Launcher = std::function<void(const QString &url)>;

/*!
    Opens \a url in the user's default web browser and returns at once,
    without waiting for the browser. A failure is silent.
*/
void launchUrl(const QString &url);

/*!
    Puts \a launcher in place of the desktop's and returns the one it
    replaces; an empty \a launcher puts the desktop's back.
*/
Launcher setLauncher(Launcher launcher);

} // namespace UrlLauncher
