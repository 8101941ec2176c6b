// The start-up version check, the download offer and the web pages, over
// real loopback HTTP against the stand-in service; the user answers the offer
// as it appears.

#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "myhttp.h"
#include "serverrequests.h"
#include "standinservice.h"
#include "testhome.h"
#include "urllauncher.h"
#include "veloriawin.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

const QString caption = QStringLiteral("Zelva 3-D 1.7");
const QString versionTarget = QStringLiteral("/cgi-bin/vorsk?f=zelvaversion");

// Builds the exact message-box text the tests compare against; theirs is the reply as the window
// shows it, which the rows of replyDecidesTheOffer_data give after line breaks, tabs and runs of
// spaces are simplified and the text is cut at a zero byte.
QString offerText(const QString &theirs)
{
    return QStringLiteral("The newer version ") + theirs
        + QStringLiteral(" is available to download at Pallix website.\nThe old versions are not "
                         "guaranteed to still work properly. Do you want to\ndownload the latest "
                         "version?");
}

// Every request the window has sent is over and its reply dispatched: the
// dispatcher runs inside the channel's end signal, offer box included.
using MainWindowTest::poolIsIdle;

} // namespace

// Each test builds its own VeloriaWin, which sends the version request itself, and then waits
// until the window's connection pool is idle, so the reply and any offer it brings have been
// handled before the checks run.
class TestVersionCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestGoesToTheTypedServer();
    void replyDecidesTheOffer_data();
    void replyDecidesTheOffer();
    void offerAnswers_data();
    void offerAnswers();
    void failedRequestShowsNoOffer_data();
    void failedRequestShowsNoOffer();
    void helpOpensTutorialOnDefaultHost();
    void fileTimeReplyChangesNothing();
    void offerOverTheFirstStartFolderDialog();

private:
    // Prepared once for the whole case; the stacks location is set in it so that no folder dialog
    // opens.
    QTemporaryDir home;
    StandinService service;
    // URLs handed to the launcher instead of a browser, in the order they were opened; cleared
    // before every test.
    QStringList opened;
};

void TestVersionCheck::initTestCase()
{
    QVERIFY(service.isRunning());
    // The stacks location is already chosen, so the only dialog a window can
    // open is the offer.
    QVERIFY(MainWindowTest::prepareHome(home, service.host(), QByteArray()));
    // No browser is ever started: pages are only recorded.
    UrlLauncher::setLauncher([this](const QString &url) { opened << url; });
}

// The version file is reset to the caption, so a test that does not replace it gets a reply equal
// to the caption and no offer; clearing the rules undoes failWithStatus and cutAfter, and the
// default host is set again because the refused row points it at a closed port.
void TestVersionCheck::init()
{
    service.clearRules();
    service.clearLog();
    QVERIFY(service.put(QStringLiteral("version.txt"), caption.toLatin1()));
    QVERIFY(TestHome::setDefaultHost(service.host()));
    opened.clear();
}

void TestVersionCheck::cleanup()
{
    // No offer may outlive its test.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The check at construction goes to the default host; a later checkVersion uses whatever
// serverEdit holds, reuses connection 0 instead of adding one, and sends nothing more to the first
// service.
void TestVersionCheck::requestGoesToTheTypedServer()
{
    VeloriaWin window;
    QTRY_VERIFY(poolIsIdle(window));
    QCOMPARE(service.requestLines(),
        QStringList { QStringLiteral("GET ") + versionTarget + QStringLiteral(" HTTP/1.1") });
    QCOMPARE(window.connections.at(0)->task, QStringLiteral("version"));

    StandinService other;
    QVERIFY(other.isRunning());
    QVERIFY(other.put(QStringLiteral("version.txt"), caption.toLatin1()));
    window.serverEdit->setText(other.host());
    window.checkVersion();
    // Read right after checkVersion, before the reply arrives, so it shows the address the request
    // was built with.
    QCOMPARE(window.connections.at(0)->url, QUrl(other.url(versionTarget)));
    QTRY_VERIFY(poolIsIdle(window));
    QCOMPARE(other.requestTargets(), QStringList { versionTarget });
    QCOMPARE(service.requestTargets(), QStringList { versionTarget });
    QCOMPARE(window.connections.size(), 1);
}

// The rows expect an offer only when the reply text sorts after the caption as a plain string:
// "1.10" gives no offer because '1' comes before '7', and "abc" gives one because 'a' comes after
// 'Z'. An empty reply, or one that starts with a zero byte, leaves no text and so no offer.
void TestVersionCheck::replyDecidesTheOffer_data()
{
    QTest::addColumn<QByteArray>("reply");
    // The newer version the offer names; null when there is no offer.
    QTest::addColumn<QString>("offered");

    QTest::newRow("the caption itself") << QByteArray("Zelva 3-D 1.7") << QString();
    QTest::newRow("doubled inner spaces") << QByteArray("Zelva  3-D   1.7") << QString();
    QTest::newRow("leading spaces and trailing line break")
        << QByteArray("   Zelva 3-D 1.7\r\n") << QString();
    QTest::newRow("1.10 sorts before 1.7") << QByteArray("Zelva 3-D 1.10") << QString();
    QTest::newRow("an older version") << QByteArray("Zelva 3-D 1.6") << QString();
    QTest::newRow("empty reply") << QByteArray() << QString();
    QTest::newRow("zero byte first") << QByteArray("\0Zelva 3-D 1.8", 14) << QString();
    QTest::newRow("error page") << QByteArray("<html><body>Not here</body></html>\n") << QString();
    QTest::newRow("final 7 raised to 8") << QByteArray("Zelva 3-D 1.8\n") << "Zelva 3-D 1.8";
    QTest::newRow("inner line breaks and tabs simplified")
        << QByteArray("Zelva\t3-D\r\n 1.8 ") << "Zelva 3-D 1.8";
    QTest::newRow("zero byte ends the text")
        << QByteArray("Zelva 3-D 1.8\0Zelva 9", 21) << "Zelva 3-D 1.8";
    QTest::newRow("lower case sorts after Z") << QByteArray("abc") << "abc";
    QTest::newRow("the caption with more after it, Latin-1")
        << QByteArray("Zelva 3-D 1.7\xb5") << QStringLiteral("Zelva 3-D 1.7\u00b5");
    QTest::newRow("markup is quoted as text") << QByteArray("zelva <b>2</b>") << "zelva <b>2</b>";
    // 200000 bytes: the offer must quote the whole reply, not a cut-off prefix.
    const QByteArray longTail(200000, 'x');
    QTest::newRow("very long reply")
        << QByteArray("Zelva 3-D 1.8 " + longTail) << QString("Zelva 3-D 1.8 " + longTail);
}

void TestVersionCheck::replyDecidesTheOffer()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, offered);

    QVERIFY(service.put(QStringLiteral("version.txt"), reply));
    // Installed before the window exists, so it is already waiting when the reply is handled
    // inside QTRY_VERIFY's event processing.
    std::unique_ptr<ModalAnswerer> answerer(ModalAnswerer::pressing(QStringLiteral("No, thanks")));
    VeloriaWin window;
    QTRY_VERIFY(poolIsIdle(window));
    // The transfer counts as a success even for empty or markup replies; only the offer depends on
    // the text.
    QCOMPARE(window.connected, 1);

    QCOMPARE(answerer->answered(), !offered.isNull());
    if (!offered.isNull()) {
        QCOMPARE(answerer->seen().className, QStringLiteral("QMessageBox"));
        QCOMPARE(answerer->seen().text, offerText(offered));
    }
    // The welcome status is set whether or not an offer was shown, so it must survive both
    // outcomes.
    QCOMPARE(window.statusLabel->text(), QStringLiteral("Welcome to ") + caption);
    QCOMPARE(opened, QStringList());
}

void TestVersionCheck::offerAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("download");

    QTest::newRow("No, thanks") << "No, thanks" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("close box") << "close" << false;
    QTest::newRow("Yes, download") << "Yes, download" << true;
}

void TestVersionCheck::offerAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, download);

    QVERIFY(service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.8"));
    VeloriaWin window;
    // The pages go to the default host, whatever the field says by then.
    window.serverEdit->setText(QStringLiteral("typed.example.org"));
    window.show();

    bool childOfWindow = false;
    bool modal = false;
    bool warning = false;
    bool buttonsLeftToRight = false;
    bool stillOpen = true;
    // The dialog is inspected inside the callback because it is gone once answered. Its parent,
    // icon and button order can only be read while it is open.
    ModalAnswerer answerer([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        childOfWindow = dialog->parentWidget() == &window;
        modal = dialog->isModal();
        warning = box && box->icon() == QMessageBox::Warning;
        const QList<QAbstractButton *> buttons = box ? box->buttons() : QList<QAbstractButton *>();
        buttonsLeftToRight = buttons.size() == 2 && buttons.at(0)->x() < buttons.at(1)->x();
        if (answer == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (answer == QLatin1String("close"))
            dialog->close();
        else
            ModalAnswerer::pressButton(dialog, answer);
        // Read after the answer: Escape and the close box must dismiss the box even though it has
        // no escape button.
        stillOpen = dialog->isVisible();
        // A box that would not go must not hang the test.
        if (stillOpen)
            ModalAnswerer::pressButton(dialog, QStringLiteral("No, thanks"));
    });
    QTRY_VERIFY(poolIsIdle(window));

    QVERIFY(answerer.answered());
    QCOMPARE(answerer.seen().caption, QStringLiteral("New Version Available"));
    QCOMPARE(answerer.seen().text, offerText(QStringLiteral("Zelva 3-D 1.8")));
    QCOMPARE(answerer.seen().buttons, QStringList({ "No, thanks", "Yes, download" }));
    QCOMPARE(answerer.seen().defaultButton, QStringLiteral("No, thanks"));
    QVERIFY(!answerer.seen().hasEscapeButton);
    QVERIFY(childOfWindow);
    QVERIFY(modal);
    QVERIFY(warning);
    QVERIFY(buttonsLeftToRight);
    QVERIFY(!stillOpen);

    if (download) {
        QCOMPARE(opened,
            QStringList { QStringLiteral("http://") + service.host()
                + QStringLiteral("/register_download.html") });
    } else {
        QCOMPARE(opened, QStringList());
    }
    // The download answer is expected to close the main window; every other answer keeps it open.
    QCOMPARE(window.isVisible(), !download);
    QCOMPARE(window.statusLabel->text(), QStringLiteral("Welcome to ") + caption);
}

void TestVersionCheck::failedRequestShowsNoOffer_data()
{
    QTest::addColumn<QString>("failure");

    QTest::newRow("error status") << "status";
    QTest::newRow("body cut short") << "cut";
    QTest::newRow("connection refused") << "refused";
}

void TestVersionCheck::failedRequestShowsNoOffer()
{
    QFETCH(QString, failure);

    // A newer version that must not be offered from a failed transfer.
    QVERIFY(service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.8 and some more text"));
    QString host = service.host();
    if (failure == QLatin1String("status")) {
        service.failWithStatus(versionTarget, 500);
    } else if (failure == QLatin1String("cut")) {
        service.cutAfter(versionTarget, 5);
    } else {
        // Taking a free loopback port and closing it at once leaves a port that refuses
        // connections. Because the default host changes here, init has to restore it for the next
        // test.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        QVERIFY(TestHome::setDefaultHost(host));
    }
    std::unique_ptr<ModalAnswerer> answerer(ModalAnswerer::pressing(QStringLiteral("No, thanks")));
    VeloriaWin window;
    QTRY_VERIFY(poolIsIdle(window));

    QVERIFY(!answerer->answered());
    QCOMPARE(window.connected, 0);
    // host is the address the window actually tried, so the refused row expects the closed port in
    // the message.
    QCOMPARE(window.statusLabel->text(), QStringLiteral("Connection to ") + host + " failed!");
    QCOMPARE(opened, QStringList());
    // Not retried.
    QCOMPARE(window.connections.size(), 1);
    // A refused connection never reaches the service, so its log stays empty; the other two
    // failures are logged once.
    QCOMPARE(service.requestTargets().size(), failure == QLatin1String("refused") ? 0 : 1);
}

void TestVersionCheck::helpOpensTutorialOnDefaultHost()
{
    VeloriaWin window;
    QTRY_VERIFY(poolIsIdle(window));
    // Clears the log of the start-up version request, so that only what the Help click causes is
    // counted.
    service.clearLog();
    window.serverEdit->setText(QStringLiteral("typed.example.org"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAbstractButton *help = window.findChild<QAbstractButton *>(QStringLiteral("helpButton"));
    QVERIFY(help);
    QTest::mouseClick(help, Qt::LeftButton);

    QCOMPARE(opened,
        QStringList {
            QStringLiteral("http://") + service.host() + QStringLiteral("/zelva_tutorial.html") });
    QVERIFY(window.isVisible());
    // The page goes to the browser; the program itself sends nothing.
    QCOMPARE(service.requestTargets(), QStringList());
}

// A reply on the version URL under another task must not be read as a version: no offer, no status
// change, and the connection keeps its task.
void TestVersionCheck::fileTimeReplyChangesNothing()
{
    // A reply that would bring the offer, were it the version's.
    QVERIFY(service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.8"));
    std::unique_ptr<ModalAnswerer> first(ModalAnswerer::pressing(QStringLiteral("No, thanks")));
    VeloriaWin window;
    QTRY_VERIFY(poolIsIdle(window));
    QVERIFY(first->answered());
    window.statusLabel->setText(QStringLiteral("status before"));

    std::unique_ptr<ModalAnswerer> second(ModalAnswerer::pressing(QStringLiteral("No, thanks")));
    // The index returned here addresses the same connection for the setup below and for the final
    // task check.
    const int i = window.nextAvailableCon();
    window.connections.at(i)->setTask(QStringLiteral("get file time"));
    window.connections.at(i)->setHost(service.url(versionTarget));
    window.connections.at(i)->get();
    QTRY_VERIFY(poolIsIdle(window));

    QVERIFY(!second->answered());
    QCOMPARE(window.statusLabel->text(), QStringLiteral("status before"));
    QCOMPARE(window.connections.at(i)->task, QStringLiteral("get file time"));
    QCOMPARE(opened, QStringList());
}

// Without the prefs file the constructor opens the folder dialog in its own modal loop. The
// version reply is handled inside that loop, so the offer appears on top of the dialog before the
// constructor returns.
void TestVersionCheck::offerOverTheFirstStartFolderDialog()
{
    // A first start: the folder dialog asks while the version reply arrives.
    QVERIFY(QFile::remove(home.filePath(QStringLiteral(".veloriaprefs"))));
    QVERIFY(service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.8"));

    // The user answers the offer first and then the folder dialog beneath it.
    QStringList seen;
    int polls = 0;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, this, [&] {
        QWidget *top = QApplication::activeModalWidget();
        if (!top || !top->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(top)) {
            const QWidgetList windows = QApplication::topLevelWidgets();
            const bool overFolder = std::any_of(windows.begin(), windows.end(),
                [](QWidget *w) { return qobject_cast<QFileDialog *>(w) && w->isVisible(); });
            seen << (overFolder ? QStringLiteral("offer over folder") : QStringLiteral("offer"));
            ModalAnswerer::pressButton(box, QStringLiteral("No, thanks"));
        } else if (auto *folder = qobject_cast<QFileDialog *>(top)) {
            // Waits for the offer, but never for ever.
            if (!seen.isEmpty() || ++polls > 500) {
                seen << QStringLiteral("folder");
                folder->reject();
            }
        }
    });
    user.start();
    VeloriaWin window;
    // Both dialogs open and close inside the constructor, so the timer is needed only while it
    // runs.
    user.stop();

    QCOMPARE(seen, QStringList({ "offer over folder", "folder" }));
    QCOMPARE(opened, QStringList());
    // After the folder dialog is rejected, the window falls back to the stacks folder in the home
    // directory.
    QCOMPARE(window.stacksDir.absolutePath(), home.filePath(QStringLiteral("stacks")));
    // Writes the prefs file again, so later tests get no folder dialog.
    QVERIFY(MainWindowTest::prepareHome(home, service.host(), QByteArray()));
}

QTEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
