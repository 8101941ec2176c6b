// Reports the visible top-level windows of the program it is loaded into:
// one line per window, its caption, a tab, and the text of its status line
// (the label named "statusLabel", empty when it has none). The report is
// rewritten whole, by rename, whenever it changes, so a reader never sees half
// of one. Load it with "-plugin zelvawindowreport:<report file>".

#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace {

class WindowReport : public QObject {
public:
    explicit WindowReport(const QString &reportFile) : file(reportFile)
    {
        // Polled rather than hooked: the report needs no help from the program.
        connect(&poll, &QTimer::timeout, this, &WindowReport::write);
        poll.start(50);
    }

private:
    static QByteArray report()
    {
        QByteArray text;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QWidget *window : windows) {
            if (!window->isVisible())
                continue;
            const auto *status = window->findChild<QLabel *>(QStringLiteral("statusLabel"));
            text += window->windowTitle().toUtf8() + '\t'
                + (status ? status->text().toUtf8() : QByteArray()) + '\n';
        }
        return text;
    }

    void write()
    {
        const QByteArray now = report();
        if (now == written)
            return;
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly) && out.write(now) == now.size() && out.commit())
            written = now;
    }

    QString file;
    QTimer poll;
    QByteArray written = "-";
};

} // namespace

class WindowReportPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "windowreport.json")

public:
    QObject *create(const QString &key, const QString &reportPath) override
    {
        if (key.compare(QLatin1String("zelvawindowreport"), Qt::CaseInsensitive) != 0
            || reportPath.isEmpty())
            return nullptr;
        return new WindowReport(reportPath);
    }
};

#include "windowreport.moc"
