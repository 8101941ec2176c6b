#include "unknowntaskguard.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

namespace {

// The dispatcher's report, written out here so that a change to it shows.
const char reportPrefix[] = "Reply dropped, its task is unknown: ";

// Qt Test forgets failOnWarning() after each row, and no hook runs before
// every row of every suite; an event runs before any reply can arrive, so
// the watcher renews the pattern on the first event of each row.
class RowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        const char *function = QTest::currentTestFunction();
        if (!function)
            return false;
        const char *tag = QTest::currentDataTag();
        const QByteArray row = QByteArray(function) + '/' + QByteArray(tag ? tag : "");
        if (row != armedRow) {
            armedRow = row;
            QTest::failOnWarning(QRegularExpression(
                QLatin1Char('^') + QRegularExpression::escape(QLatin1String(reportPrefix))));
        }
        return false;
    }

private:
    QByteArray armedRow;
};

} // namespace

namespace UnknownTaskGuard {

void arm()
{
    static QPointer<RowWatcher> watcher;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || watcher)
        return;
    watcher = new RowWatcher(app);
    app->installEventFilter(watcher);
}

void expectReport(const QString &task)
{
    // qWarning() quotes a string and escapes its quotes and backslashes.
    QString quoted = task;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QLatin1String(reportPrefix) + QLatin1Char('"') + quoted + QLatin1Char('"')));
}

} // namespace UnknownTaskGuard
