#include "mainwindowtest.h"

#include "imagewindow.h"
#include "myhttp.h"
#include "standinservice.h"
#include "testhome.h"
#include "veloriawin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTemporaryDir>

namespace MainWindowTest {

bool prepareHome(
    const QTemporaryDir &home, const QString &serverHost, const QByteArray &listPassword)
{
    if (!home.isValid())
        return false;
    TestHome::useHome(home.path());
    TestHome::useSettingsFolder(home.filePath(QStringLiteral(".config")));
    qputenv("ZELVA_LIST_PASSWORD", listPassword);
    // The calls are chained with &&, so a failed mkpath skips storing the location and host, and
    // the whole call returns false.
    return QDir(home.path()).mkpath(QStringLiteral("location/stacks"))
        && TestHome::storeLocation(home.path(), home.filePath(QStringLiteral("location")))
        && TestHome::setDefaultHost(serverHost);
}

bool poolIsIdle(const VeloriaWin &window)
{
    for (MyHTTP *channel : window.connections) {
        if (channel->busy())
            return false;
    }
    return true;
}

QPoint centreOf(QAbstractItemView *view, const QModelIndex &index)
{
    return view->visualRect(index).center();
}

QPoint emptySpotOf(QAbstractItemView *view)
{
    // The point is five pixels in from the left edge and five up from the bottom edge of the
    // viewport. It lands on no item only while the rows do not reach the bottom of the view.
    return QPoint(5, view->viewport()->height() - 5);
}

QStringList scriptTargets(const StandinService &service)
{
    // Keeps only the targets that start with /cgi-bin/. For example, "/cgi-bin/list?x" stays and
    // "/img/a.jpg" is dropped.
    return service.requestTargets().filter(QRegularExpression(QStringLiteral("^/cgi-bin/")));
}

void enableStackLocation(VeloriaWin &window)
{
    // The blocker stops distriCheck from emitting signals while it is enabled and checked, so no
    // slot connected to its toggle runs.
    const QSignalBlocker quiet(window.distriCheck);
    window.distriCheck->setEnabled(true);
    window.distriCheck->setChecked(true);
}

QList<ImageWindow *> analysisWindows()
{
    QList<ImageWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ImageWindow *>(widget))
            windows << window;
    }
    return windows;
}

QStringList localListLines(const VeloriaWin &window)
{
    QStringList lines;
    const QTreeWidget *view = window.clientstackListView;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *job = view->topLevelItem(i);
        lines << job->text(0);
        for (int j = 0; j < job->childCount(); ++j)
            lines << QStringLiteral("  ") + job->child(j)->text(0);
    }
    return lines;
}

} // namespace MainWindowTest
