/*
 * Tests the main window's form and signal wiring by subclassing it with slots that only log their
 * names, then driving real mouse clicks, key presses and emitted signals and comparing the log.
 * initTestCase prepares a temporary home, a settings folder, a list password, a stored stacks
 * location and a local server that accepts connections but never answers, so building the window
 * needs no dialog and gets no network reply. QtTest runs init before and cleanup after each test
 * function and each data row, so every case gets a fresh, shown RecordingWin with an empty log.
 * Table-driven cases pass Drive functions that act on that window. The last two tests build plain
 * VeloriaWin instances to check what destruction and File > Exit leave behind.
 */
#include "imagewindow.h"
#include "myhttp.h"
#include "rxtinfowin.h"
#include "testhome.h"
#include "veloriahrp.h"
#include "veloriapreview.h"
#include "veloriastack.h"
#include "veloriawin.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

// A main window whose slots only record that they ran, so the form's wiring
// can be driven through the real widgets without any server behind it.
class RecordingWin : public VeloriaWin {
public:
    // Ordered log of every overridden slot that ran, one entry per call, with the argument folded
    // into the text. Tests compare the whole list, so order and repeats both count; init clears it
    // after the window is shown, so slots run during construction are not counted.
    QStringList calls;

    using VeloriaWin::updatePreviews;

    // Each override replaces the base slot with a log entry only, so a connection the base class
    // makes to its virtual slot lands here instead of doing real work.
    void fileExit() override { note(QStringLiteral("fileExit")); }
    void setSomeInfoFromStack() override { note(QStringLiteral("setSomeInfoFromStack")); }
    void setInfoFromStack(StackInfo) override { note(QStringLiteral("setInfoFromStack")); }
    void handleCountButton() override { note(QStringLiteral("handleCountButton")); }
    void handleConnectButton() override { note(QStringLiteral("handleConnectButton")); }
    // A bool argument is logged as "(true)" or "(false)", so a click that unchecks a box that
    // starts checked reads "handleCBoxButton(false)".
    void handleCBoxButton(bool state) override { note(QStringLiteral("handleCBoxButton"), state); }
    void handleChangeButton() override { note(QStringLiteral("handleChangeButton")); }
    void handleFolderButton() override { note(QStringLiteral("handleFolderButton")); }
    // Only column 0 of the item is logged, so a click on the second column of job "j1" still
    // records "handleJobSelection:j1"; a null item records ":null".
    void handleJobSelection(QTreeWidgetItem *item) override
    {
        note(QStringLiteral("handleJobSelection"), item);
    }
    void handleStackDownload() override { note(QStringLiteral("handleStackDownload")); }
    // The two updatePreviews overloads get different tags, "(local)" for the tree of client-side
    // stacks and "(server)" for the server stack list, so a test can tell which list triggered the
    // call.
    void updatePreviews(QTreeWidgetItem *item) override
    {
        note(QStringLiteral("updatePreviews(local)"), item);
    }
    void updatePreviews(QListWidgetItem *item) override
    {
        note(QStringLiteral("updatePreviews(server)"), item);
    }
    void getStackSize(QListWidgetItem *item) override
    {
        note(QStringLiteral("getStackSize"), item);
    }
    void handleListAllCheck(bool state) override
    {
        note(QStringLiteral("handleListAllCheck"), state);
    }
    void handleListStrainCheck(bool state) override
    {
        note(QStringLiteral("handleListStrainCheck"), state);
    }
    void updateMMEdit() override { note(QStringLiteral("updateMMEdit")); }
    void updatePixEdit() override { note(QStringLiteral("updatePixEdit")); }
    void updateCount(int count) override { note(QStringLiteral("updateCount"), count); }
    void handleCancelButton() override { note(QStringLiteral("handleCancelButton")); }
    void handleDloadAllButton() override { note(QStringLiteral("handleDloadAllButton")); }
    void handleLibraryButton() override { note(QStringLiteral("handleLibraryButton")); }
    // Integer arguments are logged as "(n)". A box clicked from unchecked passes Qt::Checked,
    // whose value is 2, which is why the data rows expect "rxtCheck(2)" and the like.
    void rxtCheck(int x) override { note(QStringLiteral("rxtCheck"), x); }
    void handleHelpButton() override { note(QStringLiteral("handleHelpButton")); }
    void handleNameCheck(int x) override { note(QStringLiteral("handleNameCheck"), x); }
    void handleTimeCheck(int x) override { note(QStringLiteral("handleTimeCheck"), x); }
    void showDistribution(int x) override { note(QStringLiteral("showDistribution"), x); }

private:
    // Overloads of note build each log entry from the slot name plus a suffix picked by argument
    // type, e.g. note("updateCount", 3) appends "updateCount(3)".
    void note(const QString &slot) { calls << slot; }
    void note(const QString &slot, bool state)
    {
        calls << slot + (state ? QStringLiteral("(true)") : QStringLiteral("(false)"));
    }
    void note(const QString &slot, int x) { calls << slot + QStringLiteral("(%1)").arg(x); }
    void note(const QString &slot, QTreeWidgetItem *item)
    {
        calls << slot + QStringLiteral(":") + (item ? item->text(0) : QStringLiteral("null"));
    }
    void note(const QString &slot, QListWidgetItem *item)
    {
        // A list-widget item has one text, so the whole entry is logged, e.g. "getStackSize:S1 30
        // 40".
        calls << slot + QStringLiteral(":") + (item ? item->text() : QStringLiteral("null"));
    }
};

using Drive = std::function<void(RecordingWin &)>;

// Looks a widget or action up by objectName anywhere below the window, searching recursively. On a
// miss it warns with the name and returns null, so the missing name shows in the log before the
// calling check fails.
template <typename T> T *child(QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// Presses and releases the left button 6 pixels from the left edge and halfway down, a point
// inside each button and box the tests click; for a checkbox that point lands on or near its
// indicator.
void clickButton(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The child is looked up when the Drive runs, not when the row is built, so each data row acts on
// the window that init made for that row.
Drive clicking(const char *name)
{
    return [name](RecordingWin &w) { clickButton(child<QAbstractButton>(w, name)); };
}

// Widgets on the second page are hidden until their page is current, so the page is switched
// first. The button is also enabled because changeButton starts disabled (see startUpState) and a
// disabled button ignores the click.
Drive clickingOnPage(const char *name)
{
    return [name](RecordingWin &w) {
        w.tabWidget3->setCurrentWidget(w.tab_2);
        auto *button = child<QAbstractButton>(w, name);
        button->setEnabled(true);
        clickButton(button);
    };
}

// Return in a line edit emits its returnPressed signal. The expected rows show the wiring is
// crossed: Return in the micron field updates the pixel field and the other way round.
Drive pressingReturnIn(const char *name)
{
    return [name](RecordingWin &w) {
        w.tabWidget3->setCurrentWidget(w.tab_2);
        QTest::keyClick(child<QLineEdit>(w, name), Qt::Key_Return);
    };
}

// The centre of the item's visual rect, in viewport coordinates, which is where mouse events on an
// item view must be sent.
QPoint centreOf(QAbstractItemView *view, const QModelIndex &index)
{
    return view->visualRect(index).center();
}

// An empty spot: below the last row.
QPoint emptySpotOf(QAbstractItemView *view)
{
    // This holds only while the rows end well above the viewport's bottom; the tests that use it
    // add at most two rows.
    return QPoint(5, view->viewport()->height() - 5);
}

// The displayed string for each kind of widget the form rows check. Any other kind (previews,
// lists, tabs, bars, frames) gives an empty string, matching the "" in those rows.
QString textOf(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return group->title();
    return QString();
}

// The family every row with its own font must use; a pointSize of -1 or above 0 in a row means
// this family was set.
const QString helvetica = QStringLiteral("Helvetica [Adobe]");

} // namespace

// Registers the std::function type with the meta-type system so it can be a QTest data column and
// fetched with QFETCH.
Q_DECLARE_METATYPE(Drive)

class TestVeloriaWin : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before every test, and init and cleanup around each test
    // function and around each row of a data-driven one.
    void initTestCase();
    void init();
    void cleanup();

    void childrenOfTheForm_data();
    void childrenOfTheForm();
    void tabPages();
    void listColumnsAndSelection();
    void otherChildSettings();
    void fileMenu();
    void fileMenuIsTheWindowsOwnAndUnnamed();
    void initialSize();
    void startUpState();
    void analysisWindowIsWired();

    void eachConnectionReachesItsSlot_data();
    void eachConnectionReachesItsSlot();
    void buttonsActOnRelease();
    void serverStackClickRunsSizeRequestBeforePreviews();
    void emptySelectionOfLocalListReportsANullItem();
    void serverStackListTakesRangesAndSeveralRows();
    void jobListColumnsWidenAndOnlyTheFirstIsFixed();
    void localListWidensForStackItems();
    void tabOrder();

    void destroyDeletesChannelsAndCurrentAnalysisWindow();
    void exitLeavesEarlierAnalysisWindowRunning();

private:
    // Removed with the test object. It serves as the home folder, the parent of the settings
    // folder and the stored stacks location.
    QTemporaryDir m_home;
    // Takes connections and never answers them.
    QTcpServer m_silent;
    QString m_defaultHost;
    // Owned by the fixture: created and shown in init, deleted in cleanup.
    RecordingWin *m_win = nullptr;
};

void TestVeloriaWin::initTestCase()
{
    // Everything below must be in place before the first window is built, since the window reads
    // home, settings, password and default host while it is being constructed.
    QVERIFY(m_home.isValid());
    TestHome::useHome(m_home.path());
    TestHome::useSettingsFolder(m_home.filePath(QStringLiteral("config")));
    // The passEdit row expects "list-pw", the value given here.
    qputenv("ZELVA_LIST_PASSWORD", "list-pw");
    // The version request at start-up stays open, so no reply touches the
    // status line.
    QVERIFY(TestHome::setSilentDefaultHost(m_silent));
    // serverPort is only known after setSilentDefaultHost has made the server listen, so this
    // string is built afterwards.
    m_defaultHost = QStringLiteral("127.0.0.1:%1").arg(m_silent.serverPort());
    // A stored stacks location, so no folder dialog asks at start-up.
    QVERIFY(TestHome::storeLocation(m_home.path(), m_home.path()));
}

// A new window for each test or data row keeps widgets, items and the log from leaking between
// cases.
void TestVeloriaWin::init()
{
    m_win = new RecordingWin;
    m_win->show();
    // Waiting until the window is exposed lets geometry settle, so mouse positions computed from
    // visualRect and height hit their targets.
    QVERIFY(QTest::qWaitForWindowExposed(m_win));
    // Start-up may already have run slots (the version request, folder lookup and the like);
    // clearing here leaves only calls the test itself caused.
    m_win->calls.clear();
}

void TestVeloriaWin::cleanup()
{
    // Deleting the window also deletes any items and child widgets a test added to it.
    delete m_win;
    m_win = nullptr;
}

void TestVeloriaWin::childrenOfTheForm_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize"); // 0: no font of its own; -1: only the family changes
    QTest::addColumn<bool>("bold");

    // objectNames of the parents: the central widget, the two tab pages, the counting-box group
    // and the info frame.
    const QString central = QStringLiteral("qt_central_widget");
    const QString tab = QStringLiteral("tab");
    const QString tab2 = QStringLiteral("tab_2");
    const QString group = QStringLiteral("groupBox2");
    const QString frame = QStringLiteral("frame5");
    // Adds one row named after the widget's objectName, which childrenOfTheForm uses to find it.
    // By default a row has no font of its own and is not bold.
    auto row = [](const char *name, const char *kind, const QString &parent, QRect geometry,
                   const QString &text, int pointSize = 0, bool bold = false) {
        QTest::newRow(name) << QString::fromLatin1(kind) << parent << geometry << text << pointSize
                            << bold;
    };
    // clang-format off
    row("helpButton", "QToolButton", central, {365, 620, 60, 22}, "Help");
    row("preview", "VeloriaPreview", central, {440, 10, 300, 210}, "");
    row("hiresPreview", "VeloriaHRP", central, {440, 230, 300, 210}, "");
    // This is the start-up text; it stays because the version request never gets an answer (see
    // initTestCase).
    row("statusLabel", "QLabel", central, {10, 620, 340, 30}, "Welcome to Zelva 3-D 1.7");
    row("textLabel2", "QLabel", central, {437, 446, 130, 20}, "Stacks (Client-side)");
    row("distriCheck", "QCheckBox", central, {578, 446, 160, 20}, "Show Stack Location");
    row("clientstackListView", "QTreeWidget", central, {441, 471, 300, 170}, "");
    row("tabWidget3", "QTabWidget", central, {9, 9, 414, 607}, "");
    row("passLabel", "QLabel", tab, {20, 50, 71, 31}, "Password");
    row("downloadStatus", "QLabel", tab, {20, 550, 350, 21}, "0 stacks remaining...");
    row("passEdit", "QLineEdit", tab, {48, 56, 151, 31}, "list-pw");
    row("serverstackBox", "QListWidget", tab, {208, 132, 190, 300}, "");
    row("dloadallButton", "QToolButton", tab, {208, 441, 189, 19}, "Download All");
    row("TextLabel6", "QLabel", tab, {14, 104, 69, 18}, "Job (Sort by", -1);
    row("namecheck", "QCheckBox", tab, {89, 104, 53, 18}, "case", -1);
    row("timecheck", "QCheckBox", tab, {148, 104, 53, 18}, "time)", -1);
    row("stackProgress", "QProgressBar", tab, {106, 497, 290, 22}, "");
    row("canceltransButton", "QToolButton", tab, {13, 528, 189, 19}, "Cancel Download");
    row("localfolderButton", "QToolButton", tab, {208, 528, 189, 19}, "Local Folder... ");
    row("dloadselectedButton", "QToolButton", tab, {13, 441, 189, 19}, "Download Selected");
    row("libraryButton", "QToolButton", tab, {14, 72, 127, 22}, "Connect to Library");
    row("connectButton", "QToolButton", tab, {14, 44, 127, 22}, "Connect to Jobs");
    row("liststrainCheck", "QCheckBox", tab, {142, 72, 160, 18}, "Show Only This Strain");
    // The two line edits with 10 in the size column get Helvetica at 10 points; slideLabel below
    // is the only bold one, at 19 points.
    row("strainEdit", "QLineEdit", tab, {306, 72, 90, 22}, "Enter strain", 10);
    row("loginEdit", "QLineEdit", tab, {306, 44, 90, 22}, "Enter user", 10);
    row("listallCheck", "QCheckBox", tab, {142, 48, 148, 18}, "Show Only My Jobs");
    row("rxtcheck", "QCheckBox", tab, {297, 15, 100, 18}, "Link to RXT");
    row("textLabel1", "QLabel", tab, {13, 13, 40, 22}, "Server");
    // Set at run time from the silent server's port rather than written into the table.
    row("serverEdit", "QLineEdit", tab, {56, 13, 240, 22}, m_defaultHost);
    row("joblistView", "QTreeWidget", tab, {12, 132, 190, 300}, "");
    row("textLabel1_2", "QLabel", tab, {208, 103, 189, 20}, "Stacks (Server-side)", -1);
    row("textLabel2_2", "QLabel", tab, {14, 469, 90, 22}, "Total Progress");
    row("textLabel3", "QLabel", tab, {14, 497, 92, 22}, "Stack Progress");
    row("jobProgress", "QProgressBar", tab, {106, 469, 290, 22}, "");
    row("textLabel14", "QLabel", tab2, {300, 450, 40, 21}, "marks");
    row("numCountLabel", "QLabel", tab2, {270, 450, 30, 21}, "0");
    row("groupBox2", "QGroupBox", tab2, {30, 420, 180, 110}, "Counting Box Dimensions");
    row("micronCBoxEdit", "QLineEdit", group, {13, 23, 68, 22}, "");
    row("textLabel9", "QLabel", group, {13, 51, 68, 18}, "microns");
    row("pixelCBoxEdit", "QLineEdit", group, {89, 23, 68, 22}, "");
    row("textLabel10", "QLabel", group, {89, 51, 68, 18}, "pixels");
    row("changeButton", "QToolButton", group, {11, 77, 148, 22}, "Resize");
    row("cbCheck", "QCheckBox", tab2, {240, 490, 140, 31}, "Use Counting Box");
    row("frame5", "QFrame", tab2, {70, 20, 280, 200}, "");
    row("textLabel7", "QLabel", frame, {43, 131, 94, 16}, "Y:");
    row("textLabel6", "QLabel", frame, {43, 109, 94, 16}, "X:");
    row("textLabel5", "QLabel", frame, {42, 84, 94, 16}, "Pixel res Y:");
    row("textLabel4", "QLabel", frame, {41, 61, 94, 16}, "Pixel res X:");
    row("slideLabel", "QLabel", frame, {10, 10, 228, 46}, "", 19, true);
    row("textLabel8", "QLabel", frame, {43, 153, 94, 16}, "Z:");
    row("pryLabel", "QLabel", frame, {142, 84, 120, 16}, "");
    row("xLabel", "QLabel", frame, {143, 109, 120, 16}, "");
    row("yLabel", "QLabel", frame, {143, 131, 120, 16}, "");
    row("zLabel", "QLabel", frame, {143, 153, 110, 30}, "");
    row("prxLabel", "QLabel", frame, {141, 61, 120, 16}, "");
    row("imageInfo", "QLabel", tab2, {80, 240, 270, 110}, "");
    row("countButton", "QToolButton", tab2, {140, 360, 141, 31}, "Analyze");
    // clang-format on
}

void TestVeloriaWin::childrenOfTheForm()
{
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);

    // The data tag is the widget's objectName, so the row name alone picks the widget.
    QWidget *widget = m_win->findChild<QWidget *>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(widget);
    // className gives the most-derived class, so a subclass of the expected kind would fail here.
    QCOMPARE(QLatin1String(widget->metaObject()->className()), kind);
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    // geometry is relative to the parent widget named in the row, matching the row's coordinates.
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(textOf(widget), text);

    // A font of its own is the inherited one with only the named parts changed.
    const QFont inherited = widget->parentWidget()->font();
    // Size 0: the widget never set a font (WA_SetFont unset) and so shows exactly its parent's.
    if (pointSize == 0) {
        QVERIFY(!widget->testAttribute(Qt::WA_SetFont));
        QCOMPARE(widget->font(), inherited);
    } else {
        // Built from the parent's font, e.g. slideLabel: the parent's font with family Helvetica,
        // 19 points and Bold. A -1 row keeps the inherited size and changes the family only.
        QFont expected = inherited;
        expected.setFamilies({ helvetica });
        if (pointSize > 0)
            expected.setPointSize(pointSize);
        if (bold)
            expected.setWeight(QFont::Bold);
        // Family, size, weight and italic are compared one by one first, so a failure names the
        // part that differs before the whole font is compared.
        QCOMPARE(widget->font().family(), helvetica);
        QCOMPARE(widget->font().pointSize(), expected.pointSize());
        QCOMPARE(widget->font().weight(), expected.weight());
        QCOMPARE(widget->font().italic(), inherited.italic());
        QCOMPARE(widget->font(), expected);
    }
}

// Checks the central widget, that the tab widget holds the two pages in this order with these
// titles, and that the first page is shown at start.
void TestVeloriaWin::tabPages()
{
    QCOMPARE(m_win->centralWidget(), child<QWidget>(*m_win, "qt_central_widget"));
    auto *tabs = child<QTabWidget>(*m_win, "tabWidget3");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(0), child<QWidget>(*m_win, "tab"));
    QCOMPARE(tabs->widget(1), child<QWidget>(*m_win, "tab_2"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("File Transfer"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Image Analyze"));
    QCOMPARE(tabs->currentIndex(), 0);
}

// Checks the job list's six titled columns, the local list's single column and the selection mode
// of each list.
void TestVeloriaWin::listColumnsAndSelection()
{
    auto *jobs = child<QTreeWidget>(*m_win, "joblistView");
    QCOMPARE(jobs->columnCount(), 6);
    const QStringList titles = { "Case", "Strain", "Sex", "Age", "Date", "Time" };
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(jobs->headerItem()->text(c), titles.at(c));
    // The last job column is not stretched to fill the view; column widths come from the resize
    // rules checked in jobListColumnsWidenAndOnlyTheFirstIsFixed.
    QVERIFY(!jobs->header()->stretchLastSection());
    QCOMPARE(jobs->selectionMode(), QAbstractItemView::SingleSelection);

    auto *local = child<QTreeWidget>(*m_win, "clientstackListView");
    QCOMPARE(local->columnCount(), 1);
    QCOMPARE(local->headerItem()->text(0),
        QStringLiteral("Local Jobs (double clicking job to show stack list)"));
    QCOMPARE(local->selectionMode(), QAbstractItemView::SingleSelection);

    // Both lists keep their rows sorted by the first column until told otherwise.
    for (QTreeWidget *view : { jobs, local }) {
        QVERIFY(view->isSortingEnabled());
        QCOMPARE(view->header()->sortIndicatorSection(), 0);
        QCOMPARE(view->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        // "b" is added before "a"; with sorting on, "a" must end up as the first top-level row.
        view->addTopLevelItem(new QTreeWidgetItem({ QStringLiteral("b") }));
        view->addTopLevelItem(new QTreeWidgetItem({ QStringLiteral("a") }));
        QCOMPARE(view->topLevelItem(0)->text(0), QStringLiteral("a"));
    }

    auto *stacks = child<QListWidget>(*m_win, "serverstackBox");
    // Extended selection is what lets shift and control clicks pick ranges and extra rows (see
    // serverStackListTakesRangesAndSeveralRows).
    QCOMPARE(stacks->selectionMode(), QAbstractItemView::ExtendedSelection);
}

void TestVeloriaWin::otherChildSettings()
{
    const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;
    QCOMPARE(child<QLabel>(*m_win, "textLabel9")->alignment(), rightCentred);
    QCOMPARE(child<QLabel>(*m_win, "textLabel10")->alignment(), rightCentred);
    for (const char *name : { "zLabel", "imageInfo" }) {
        auto *label = child<QLabel>(*m_win, name);
        QVERIFY(label->wordWrap());
        // Only the vertical part of the alignment is checked; the horizontal part may be anything.
        QCOMPARE(label->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    }
    auto *frame = child<QFrame>(*m_win, "frame5");
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);

    // Idle bars: empty, and not the busy animation a 0..0 range would show.
    for (const char *name : { "jobProgress", "stackProgress" }) {
        auto *bar = child<QProgressBar>(*m_win, name);
        QVERIFY(bar->maximum() > bar->minimum());
        // A value below the minimum is the state QProgressBar::reset leaves, in which the bar
        // shows no progress and no text.
        QVERIFY(bar->value() < bar->minimum());
        QCOMPARE(bar->text(), QString());
    }
}

// The menu bar holds exactly one menu, File, with two separators followed by the Exit action.
void TestVeloriaWin::fileMenu()
{
    auto *bar = child<QMenuBar>(*m_win, "MenuBar");
    QCOMPARE(m_win->menuBar(), bar);
    const QList<QAction *> items = bar->actions();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->text(), QStringLiteral("&File"));
    QMenu *menu = items.first()->menu();
    QVERIFY(menu);
    // With collapsing turned off, the two leading separators are kept in the shown menu instead of
    // being merged or hidden.
    QVERIFY(!menu->separatorsCollapsible());
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 3);
    QVERIFY(entries.at(0)->isSeparator());
    QVERIFY(entries.at(1)->isSeparator());

    auto *exit = child<QAction>(*m_win, "fileExitAction");
    QCOMPARE(entries.at(2), exit);
    // The Exit action belongs to the window itself, not to the menu, and has no keyboard shortcut.
    QCOMPARE(exit->parent(), m_win);
    QCOMPARE(exit->text(), QStringLiteral("E&xit"));
    QCOMPARE(exit->iconText(), QStringLiteral("Exit"));
    QVERIFY(exit->shortcut().isEmpty());
}

void TestVeloriaWin::fileMenuIsTheWindowsOwnAndUnnamed()
{
    // value(0) returns null instead of asserting when the bar has no actions, so a missing menu
    // fails on the next check.
    QMenu *menu = child<QMenuBar>(*m_win, "MenuBar")->actions().value(0)->menu();
    QVERIFY(menu);
    QCOMPARE(menu->parent(), m_win);
    QCOMPARE(menu->objectName(), QString());
    // The File menu is a child of the main window, has no objectName, and is a popup window.
    QVERIFY(menu->windowFlags().testFlag(Qt::Popup));
}

void TestVeloriaWin::initialSize()
{
    // Another window, not shown, so nothing but the constructor has sized it.
    RecordingWin fresh;
    // The constructor sizes the window to 753 by 701, but a widget never goes below its minimum
    // size hint, so the expected size is widened by that hint in either dimension if needed.
    QCOMPARE(fresh.size(), QSize(753, 701).expandedTo(fresh.minimumSizeHint()));
    // No explicit minimum is set, so resizing to 200 by 150 must stick exactly.
    QCOMPARE(fresh.minimumSize(), QSize(0, 0));
    fresh.resize(200, 150);
    QCOMPARE(fresh.size(), QSize(200, 150));
}

void TestVeloriaWin::startUpState()
{
    QCOMPARE(m_win->objectName(), QStringLiteral("VeloriaWin"));
    QCOMPARE(m_win->windowTitle(), QStringLiteral("Zelva 3-D 1.7"));
    QVERIFY(m_win->statusBar());
    QVERIFY(m_win->passEdit->isHidden());
    QVERIFY(m_win->passLabel->isHidden());
    QVERIFY(!m_win->changeButton->isEnabled());
    QVERIFY(!m_win->distriCheck->isEnabled());
    QVERIFY(!m_win->distriCheck->isChecked());
    QVERIFY(m_win->cbCheck->isChecked());
    QVERIFY(!m_win->namecheck->isChecked());
    QVERIFY(!m_win->timecheck->isChecked());
    // The transfer counters and link flag start at zero and the slide and job names start null.
    QCOMPARE(m_win->rxtLink, 0);
    QCOMPARE(m_win->avgStackBytes, 0);
    QCOMPARE(m_win->doneCount, 0);
    QCOMPARE(m_win->lastDoneCount, 0);
    QCOMPARE(m_win->progressByStacks, 0);
    QVERIFY(m_win->currentSlide.isNull());
    QVERIFY(m_win->selectedJob.isNull());

    // Both helper windows already exist after construction but are hidden and have no parent, so
    // each is a top-level window of its own; the analysis window is also not modal.
    QVERIFY(m_win->imageWindow);
    QVERIFY(!m_win->imageWindow->isVisible());
    QVERIFY(!m_win->imageWindow->parent());
    QVERIFY(!m_win->imageWindow->isModal());
    QVERIFY(m_win->infoWin);
    QVERIFY(!m_win->infoWin->isVisible());
    QVERIFY(!m_win->infoWin->parent());
}

void TestVeloriaWin::analysisWindowIsWired()
{
    ImageWindow *analysis = m_win->imageWindow;
    // Signals are emitted directly here, so only the connections are tested and nothing in the
    // analysis window runs: its count, its stack's count and its stack info each reach the main
    // window.
    emit analysis->countChanged(3);
    emit analysis->veloriaStack->countChanged(4);
    emit analysis->infoFromStack(StackInfo());
    QCOMPARE(m_win->calls, QStringList({ "updateCount(3)", "updateCount(4)", "setInfoFromStack" }));
    // Nothing emits countButtonPress(); its one receiver is the analysis window.
    QVERIFY(QObject::disconnect(
        m_win, &VeloriaWin::countButtonPress, analysis, &ImageWindow::loadTemp));
}

void TestVeloriaWin::eachConnectionReachesItsSlot_data()
{
    QTest::addColumn<Drive>("drive");
    QTest::addColumn<QStringList>("expected");

    // Triggering the action directly tests the action's connection without opening the menu.
    QTest::newRow("File > Exit") << Drive([](RecordingWin &w) { w.fileExitAction->trigger(); })
                                 << QStringList { "fileExit" };
    QTest::newRow("Connect to Jobs")
        << clicking("connectButton") << QStringList { "handleConnectButton" };
    QTest::newRow("Connect to Library")
        << clicking("libraryButton") << QStringList { "handleLibraryButton" };
    // liststrainCheck starts unchecked, so one click checks it and the slot gets true.
    QTest::newRow("Show Only This Strain")
        << clicking("liststrainCheck") << QStringList { "handleListStrainCheck(true)" };
    QTest::newRow("Download All") << clicking("dloadallButton")
                                  << QStringList { "handleDloadAllButton" };
    QTest::newRow("Download Selected")
        << clicking("dloadselectedButton") << QStringList { "handleStackDownload" };
    QTest::newRow("Cancel Download")
        << clicking("canceltransButton") << QStringList { "handleCancelButton" };
    QTest::newRow("Local Folder") << clicking("localfolderButton")
                                  << QStringList { "handleFolderButton" };
    QTest::newRow("Analyze") << clickingOnPage("countButton")
                             << QStringList { "handleCountButton" };
    QTest::newRow("Resize") << clickingOnPage("changeButton")
                            << QStringList { "handleChangeButton" };
    // cbCheck starts checked (see startUpState), so one click unchecks it and the slot gets false.
    QTest::newRow("Use Counting Box off")
        << clickingOnPage("cbCheck") << QStringList { "handleCBoxButton(false)" };
    QTest::newRow("Return in the micron field")
        << pressingReturnIn("micronCBoxEdit") << QStringList { "updatePixEdit" };
    QTest::newRow("Return in the pixel field")
        << pressingReturnIn("pixelCBoxEdit") << QStringList { "updateMMEdit" };
    // A click on a local row reaches two slots, the stack info first and then the previews for
    // that row.
    QTest::newRow("selecting in the local list") << Drive([](RecordingWin &w) {
        auto *item = new QTreeWidgetItem(w.clientstackListView, { QStringLiteral("job7") });
        QTest::mouseClick(w.clientstackListView->viewport(), Qt::LeftButton, {},
            centreOf(w.clientstackListView, w.clientstackListView->indexFromItem(item)));
    }) << QStringList { "setSomeInfoFromStack", "updatePreviews(local):job7" };
    QTest::newRow("Link to RXT") << clicking("rxtcheck") << QStringList { "rxtCheck(2)" };
    QTest::newRow("Show Only My Jobs")
        << clicking("listallCheck") << QStringList { "handleListAllCheck(true)" };
    QTest::newRow("Help") << clicking("helpButton") << QStringList { "handleHelpButton" };
    QTest::newRow("first sort box")
        << clicking("namecheck") << QStringList { "handleNameCheck(2)" };
    QTest::newRow("second sort box")
        << clicking("timecheck") << QStringList { "handleTimeCheck(2)" };
    // distriCheck starts disabled, so it is enabled before the click or the click would be
    // ignored.
    QTest::newRow("Show Stack Location") << Drive([](RecordingWin &w) {
        w.distriCheck->setEnabled(true);
        clickButton(w.distriCheck);
    }) << QStringList { "showDistribution(2)" };
    // The click lands on column 1 ("s"), which still selects the whole row and reports the item.
    QTest::newRow("click on a job") << Drive([](RecordingWin &w) {
        auto *item
            = new QTreeWidgetItem(w.joblistView, { QStringLiteral("j1"), QStringLiteral("s") });
        QTest::mouseClick(w.joblistView->viewport(), Qt::LeftButton, {},
            centreOf(w.joblistView, w.joblistView->indexFromItem(item, 1)));
    }) << QStringList { "handleJobSelection:j1" };
    // A click below the rows reports a null item rather than the last one, so a slot connected
    // here must accept null.
    QTest::newRow("click on empty space of the job list") << Drive([](RecordingWin &w) {
        new QTreeWidgetItem(w.joblistView, { QStringLiteral("j1") });
        QTest::mouseClick(
            w.joblistView->viewport(), Qt::LeftButton, {}, emptySpotOf(w.joblistView));
    }) << QStringList { "handleJobSelection:null" };
    // Clicking the second of two items shows that the clicked item, not the first or current one,
    // is passed, and that the size request runs before the previews.
    QTest::newRow("click on a server stack") << Drive([](RecordingWin &w) {
        w.serverstackBox->addItems({ QStringLiteral("S1 10 20"), QStringLiteral("S1 30 40") });
        QTest::mouseClick(w.serverstackBox->viewport(), Qt::LeftButton, {},
            centreOf(w.serverstackBox, w.serverstackBox->model()->index(1, 0)));
    }) << QStringList { "getStackSize:S1 30 40", "updatePreviews(server):S1 30 40" };
    QTest::newRow("click on empty space of the server stack list") << Drive([](RecordingWin &w) {
        w.serverstackBox->addItem(QStringLiteral("S1 10 20"));
        QTest::mouseClick(
            w.serverstackBox->viewport(), Qt::LeftButton, {}, emptySpotOf(w.serverstackBox));
    }) << QStringList { "getStackSize:null", "updatePreviews(server):null" };
}

void TestVeloriaWin::eachConnectionReachesItsSlot()
{
    QFETCH(Drive, drive);
    QFETCH(QStringList, expected);
    // Runs the row's action on this row's fresh window, then compares the whole log, so any extra
    // or missing call fails the row.
    drive(*m_win);
    QCOMPARE(m_win->calls, expected);
}

void TestVeloriaWin::buttonsActOnRelease()
{
    QToolButton *button = m_win->connectButton;
    // A press alone must log nothing: the button emits on release, like a normal click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(6, 6));
    QVERIFY(m_win->calls.isEmpty());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(m_win->calls, QStringList { "handleConnectButton" });
}

void TestVeloriaWin::serverStackClickRunsSizeRequestBeforePreviews()
{
    // Several clicks, each reaching both slots in the same order.
    m_win->serverstackBox->addItems({ QStringLiteral("A 1 2"), QStringLiteral("B 3 4") });
    // Both rows are clicked in turn, then an empty spot, so three clicks must give six entries in
    // strict pairs: size request first, previews second.
    for (int row : { 0, 1 }) {
        const QPoint at
            = centreOf(m_win->serverstackBox, m_win->serverstackBox->model()->index(row, 0));
        QTest::mouseClick(m_win->serverstackBox->viewport(), Qt::LeftButton, {}, at);
    }
    QTest::mouseClick(
        m_win->serverstackBox->viewport(), Qt::LeftButton, {}, emptySpotOf(m_win->serverstackBox));
    QCOMPARE(m_win->calls,
        QStringList({ "getStackSize:A 1 2", "updatePreviews(server):A 1 2", "getStackSize:B 3 4",
            "updatePreviews(server):B 3 4", "getStackSize:null", "updatePreviews(server):null" }));
}

void TestVeloriaWin::emptySelectionOfLocalListReportsANullItem()
{
    // The selection is changed in code, not by mouse, so the slots follow selection changes
    // whatever their cause.
    auto *item = new QTreeWidgetItem(m_win->clientstackListView, { QStringLiteral("job") });
    item->setSelected(true);
    // Clearing the selection fires the same pair again with a null item.
    m_win->clientstackListView->clearSelection();
    QCOMPARE(m_win->calls,
        QStringList({ "setSomeInfoFromStack", "updatePreviews(local):job", "setSomeInfoFromStack",
            "updatePreviews(local):null" }));
}

void TestVeloriaWin::serverStackListTakesRangesAndSeveralRows()
{
    QListWidget *list = m_win->serverstackBox;
    for (int i = 0; i < 6; ++i)
        list->addItem(QStringLiteral("S %1 0").arg(i));
    // Clicks the centre of a row with the given modifier keys held.
    auto clickRow = [list](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
            centreOf(list, list->model()->index(row, 0)));
    };
    // Row 1 sets the anchor, shift on row 3 selects 1 to 3, and control on row 5 adds it, giving
    // rows 1, 2, 3 and 5.
    clickRow(1, {});
    clickRow(3, Qt::ShiftModifier);
    clickRow(5, Qt::ControlModifier);
    QStringList selected;
    for (QListWidgetItem *item : list->selectedItems())
        selected << item->text();
    // selectedItems gives no order the test relies on, so the texts are sorted before comparing.
    selected.sort();
    QCOMPARE(selected, QStringList({ "S 1 0", "S 2 0", "S 3 0", "S 5 0" }));
}

void TestVeloriaWin::jobListColumnsWidenAndOnlyTheFirstIsFixed()
{
    QTreeWidget *jobs = m_win->joblistView;
    QHeaderView *header = jobs->header();
    // Column 0 is fixed so the user cannot drag it; columns 1 to 5 can be resized by hand.
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
    for (int c = 1; c < 6; ++c)
        QCOMPARE(header->sectionResizeMode(c), QHeaderView::Interactive);

    const QString longText = QStringLiteral("a rather long entry that needs room");
    const int textWidth = jobs->fontMetrics().horizontalAdvance(longText);
    // Both columns start narrower than the long text, so any later width at least as large shows
    // the column was widened.
    QVERIFY(header->sectionSize(0) < textWidth);
    QVERIFY(header->sectionSize(4) < textWidth);
    new QTreeWidgetItem(jobs, { longText, QStringLiteral("s"), QString(), QString(), QString() });
    // Adding a row with long first-column text widens column 0 even though the user cannot resize
    // it.
    QVERIFY(header->sectionSize(0) >= textWidth);

    auto *later = new QTreeWidgetItem(jobs, { QStringLiteral("x") });
    // Setting text on a row already in the list also widens the column, here column 4.
    later->setText(4, longText);
    QVERIFY(header->sectionSize(4) >= textWidth);

    // A width the user gave a column survives entries that fit into it.
    header->resizeSection(2, textWidth * 2);
    new QTreeWidgetItem(jobs, { QStringLiteral("y"), QStringLiteral("s"), QStringLiteral("M") });
    // Column 2 was made twice the text width by hand; a new row whose text fits needs no more
    // room, so the width stays as set.
    QCOMPARE(header->sectionSize(2), textWidth * 2);
}

void TestVeloriaWin::localListWidensForStackItems()
{
    QTreeWidget *local = m_win->clientstackListView;
    QHeaderView *header = local->header();
    const int before = header->sectionSize(0);
    // The phrase four times over, so it is surely longer than the header title and the start
    // width.
    const QString stackName = QStringLiteral("a stack name longer than the title ").repeated(4);
    auto *job = new QTreeWidgetItem(local, { QStringLiteral("job") });
    new QTreeWidgetItem(job, { stackName });
    // The stack is a child of a job, so it is indented one level and needs the text width plus one
    // indentation.
    const int needed = local->fontMetrics().horizontalAdvance(stackName) + local->indentation();
    QVERIFY(needed > before);
    QVERIFY(header->sectionSize(0) >= needed);
}

void TestVeloriaWin::tabOrder()
{
    // The order the focus chain must reach these widgets in, starting at dloadselectedButton.
    const QStringList order
        = { "dloadselectedButton", "clientstackListView", "timecheck", "passEdit", "joblistView",
              "serverstackBox", "distriCheck", "namecheck", "rxtcheck", "tabWidget3", "serverEdit",
              "liststrainCheck", "strainEdit", "loginEdit", "listallCheck", "connectButton",
              "libraryButton", "dloadallButton", "canceltransButton", "localfolderButton",
              "countButton", "cbCheck", "changeButton", "micronCBoxEdit", "pixelCBoxEdit" };
    // The listed widgets, in the order the focus chain meets them from the first.
    QWidget *first = child<QWidget>(*m_win, "dloadselectedButton");
    // Names met in order; widgets not listed are skipped and a name already met is not added
    // again.
    QStringList met;
    QWidget *w = first;
    do {
        // The tab widget is reached through its tab bar.
        const QString name
            = w == m_win->tabWidget3->focusProxy() ? QStringLiteral("tabWidget3") : w->objectName();
        if (order.contains(name) && !met.contains(name))
            met << name;
        // The chain is circular, so the walk stops on coming back to the first widget.
        w = w->nextInFocusChain();
    } while (w != first);
    QCOMPARE(met, order);
}

void TestVeloriaWin::destroyDeletesChannelsAndCurrentAnalysisWindow()
{
    // A plain VeloriaWin is used so the real destructor runs; it is never shown.
    auto *win = new VeloriaWin;
    QPointer<MyHTTP> first = new MyHTTP;
    QPointer<MyHTTP> second = new MyHTTP;
    // The version check's channel gives way to the test's pool; it is ours to delete.
    const QList<MyHTTP *> fromStart = win->connections;
    // The null entry sits between two real channels, so the destructor must get past a null entry
    // and still delete the second.
    win->connections = { first.data(), nullptr, second.data() };
    qDeleteAll(fromStart);
    QPointer<ImageWindow> analysis = win->imageWindow;
    QPointer<rxtInfoWin> info = win->infoWin;
    QPointer<QWidget> preview = win->preview;

    // Afterwards both channels, the current analysis window and the preview are gone, but the info
    // window survives and is deleted by hand.
    delete win;
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
    QVERIFY(analysis.isNull());
    QVERIFY(preview.isNull());
    QVERIFY(!info.isNull());
    delete info.data();
}

void TestVeloriaWin::exitLeavesEarlierAnalysisWindowRunning()
{
    // Any visible top-level window would keep lastWindowClosed from being emitted, so the
    // fixture's window is hidden first.
    m_win->hide(); // the fixture's window would keep the program alive
    auto *win = new VeloriaWin;
    win->show();
    // The window made by the constructor is kept and shown; it stands for an earlier analysis
    // window.
    ImageWindow *earlier = win->imageWindow;
    earlier->show();
    // What "Analyze" does: a newer analysis window becomes the current one.
    auto *current = new ImageWindow;
    // Replacing imageWindow makes current the window the main window treats as its own; earlier
    // now belongs to no one.
    win->imageWindow = current;
    current->show();
    QVERIFY(QTest::qWaitForWindowExposed(current));

    // Each step runs once the event loop has handled the one before.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    bool runningAfterExit = false;
    QTimer exitStep, closeEarlierStep, rescueStep;
    // Single-shot timers started from inside one another run each step only after the event loop
    // has handled the one before it.
    for (QTimer *step : { &exitStep, &closeEarlierStep, &rescueStep })
        step->setSingleShot(true);
    connect(&exitStep, &QTimer::timeout, win, [&] {
        win->fileExitAction->trigger();
        closeEarlierStep.start();
    });
    connect(&closeEarlierStep, &QTimer::timeout, earlier, [&] {
        // After Exit, the earlier analysis window must still be open and the last-window signal
        // must not have been sent yet.
        runningAfterExit = lastClosed.isEmpty() && earlier->isVisible();
        // Closing the only window left should now emit lastWindowClosed and end the event loop.
        earlier->close();
        rescueStep.start();
    });
    // Ends the loop if closing the last window failed to.
    connect(&rescueStep, &QTimer::timeout, qApp, [&] {
        // If the loop is still running, closing everything and quitting makes exec return, so the
        // test fails on the checks below rather than hanging.
        if (lastClosed.isEmpty()) {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        }
    });
    exitStep.start();
    // Returns once the application quits, after the steps above have run in order.
    QApplication::exec();

    QVERIFY(runningAfterExit);
    // Exactly one emission shows the app stayed open through Exit and ended only when the earlier
    // window closed.
    QCOMPARE(lastClosed.size(), 1);
    // Exit hid the main window and its current analysis window without deleting them.
    QVERIFY(win->isHidden());
    QVERIFY(current->isHidden());
    delete win; // and with it the current analysis window
    delete earlier;
}

QTEST_MAIN(TestVeloriaWin)
#include "tst_veloriawin.moc"
