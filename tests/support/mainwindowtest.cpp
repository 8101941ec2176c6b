#include "mainwindowtest.h"

#include "myhttp.h"
#include "standinservice.h"
#include "veloriawin.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalBlocker>
#include <QTemporaryDir>

namespace MainWindowTest {

bool prepareHome(
    const QTemporaryDir &home, const QString &serverHost, const QByteArray &listPassword)
{
    if (!home.isValid())
        return false;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("ZELVA_LIST_PASSWORD", listPassword);
    if (!QDir(home.path()).mkpath(QStringLiteral("location/stacks")))
        return false;
    QFile prefs(home.filePath(QStringLiteral(".veloriaprefs")));
    if (!prefs.open(QIODevice::WriteOnly))
        return false;
    prefs.write(QFile::encodeName(home.filePath(QStringLiteral("location"))));
    prefs.close();
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelva"),
        QStringLiteral("Zelva 3-D"));
    settings.setValue(QStringLiteral("server/defaultHost"), serverHost);
    settings.sync();
    return settings.status() == QSettings::NoError;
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
    return QPoint(5, view->viewport()->height() - 5);
}

QStringList scriptTargets(const StandinService &service)
{
    return service.requestTargets().filter(QRegularExpression(QStringLiteral("^/cgi-bin/")));
}

void enableStackLocation(VeloriaWin &window)
{
    const QSignalBlocker quiet(window.distriCheck);
    window.distriCheck->setEnabled(true);
    window.distriCheck->setChecked(true);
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

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace MainWindowTest
