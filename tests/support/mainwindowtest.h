#pragma once

#include <QByteArray>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

class ImageWindow;
class QAbstractItemView;
class QTemporaryDir;
class StandinService;
class VeloriaWin;

// What tests of the main window against the stand-in service share.
namespace MainWindowTest {

/*!
    A throw-away home in \a home: HOME and XDG_CONFIG_HOME point into it, the
    stacks location is already chosen (no folder dialog at start-up), the
    list password is \a listPassword and the default server host is
    \a serverHost. Call before anything reads a setting.
*/
bool prepareHome(
    const QTemporaryDir &home, const QString &serverHost, const QByteArray &listPassword);

//! True when no channel of the window's pool has a transfer running.
bool poolIsIdle(const VeloriaWin &window);

//! Where a click lands on \a index.
QPoint centreOf(QAbstractItemView *view, const QModelIndex &index);
//! A spot below the last row, where a click hits no item.
QPoint emptySpotOf(QAbstractItemView *view);

//! The targets the server's scripts received, without the static fetches of the previews.
QStringList scriptTargets(const StandinService &service);

//! "Show Stack Location" usable and on, as a stack pick leaves it, without drawing it.
void enableStackLocation(VeloriaWin &window);

//! The analysis windows open now; "Analyze" leaves the earlier ones open.
QList<ImageWindow *> analysisWindows();

//! The local list as the user sees it: each job, then its stacks indented by two spaces.
QStringList localListLines(const VeloriaWin &window);

} // namespace MainWindowTest
