// The frame of the main window: form, texts, size, connections and the
// start-up state.

#include "veloriawin.h"

#include "columnwidener.h"
#include "imagewindow.h"
#include "itemviewclicks.h"
#include "myhttp.h"
#include "rxtinfowin.h"
#include "settings.h"
#include "veloriastack.h"
#include "windowcaption.h"

#include <QHeaderView>
#include <QStatusBar>

VeloriaWin::VeloriaWin(QWidget *parent, const char *name, Qt::WindowFlags fl)
    : QMainWindow(parent, fl)
{
    statusBar();
    setObjectName(QLatin1String(name ? name : "VeloriaWin"));
    setupUi(this);
    // The File popup belongs to the window and has no name; the form file can
    // only build a named menu owned by the menu bar.
    fileMenu->setParent(this, fileMenu->windowFlags());
    fileMenu->setObjectName(QString());
    setUpLists();
    languageChange();
    // The form's size, unless the style needs more room; the user may shrink it.
    resize(QSize(753, 701).expandedTo(minimumSizeHint()));
    connectForm();
    setUpTabOrder();
    init();
}

VeloriaWin::~VeloriaWin()
{
    destroy();
}

void VeloriaWin::setUpLists()
{
    // Both lists start sorted by their first column, ascending, and header
    // clicks re-sort them, until a sort box chooses otherwise.
    joblistView->sortByColumn(0, Qt::AscendingOrder);
    clientstackListView->sortByColumn(0, Qt::AscendingOrder);
    joblistView->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    new ColumnWidener(joblistView);
    new ColumnWidener(clientstackListView);
    jobListClicks = new ItemViewClicks(joblistView);
    serverStackClicks = new ItemViewClicks(serverstackBox);
}

void VeloriaWin::connectForm()
{
    connect(fileExitAction, &QAction::triggered, this, &VeloriaWin::fileExit);
    connect(connectButton, &QToolButton::released, this, &VeloriaWin::handleConnectButton);
    connect(libraryButton, &QToolButton::released, this, &VeloriaWin::handleLibraryButton);
    connect(liststrainCheck, &QCheckBox::toggled, this, &VeloriaWin::handleListStrainCheck);
    connect(dloadallButton, &QToolButton::released, this, &VeloriaWin::handleDloadAllButton);
    connect(dloadselectedButton, &QToolButton::released, this, &VeloriaWin::handleStackDownload);
    connect(canceltransButton, &QToolButton::released, this, &VeloriaWin::handleCancelButton);
    connect(localfolderButton, &QToolButton::released, this, &VeloriaWin::handleFolderButton);
    connect(countButton, &QToolButton::released, this, &VeloriaWin::handleCountButton);
    connect(changeButton, &QToolButton::released, this, &VeloriaWin::handleChangeButton);
    connect(cbCheck, &QCheckBox::toggled, this, &VeloriaWin::handleCBoxButton);
    connect(micronCBoxEdit, &QLineEdit::returnPressed, this, &VeloriaWin::updatePixEdit);
    connect(pixelCBoxEdit, &QLineEdit::returnPressed, this, &VeloriaWin::updateMMEdit);
    connect(clientstackListView, &QTreeWidget::itemSelectionChanged, this,
        &VeloriaWin::setSomeInfoFromStack);
    connect(rxtcheck, &QCheckBox::stateChanged, this, &VeloriaWin::rxtCheck);
    connect(listallCheck, &QCheckBox::toggled, this, &VeloriaWin::handleListAllCheck);
    // Reports the newly selected item, or null when the selection empties.
    connect(clientstackListView, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> selected = clientstackListView->selectedItems();
        updatePreviews(selected.isEmpty() ? nullptr : selected.first());
    });
    connect(helpButton, &QToolButton::released, this, &VeloriaWin::handleHelpButton);
    connect(namecheck, &QCheckBox::stateChanged, this, &VeloriaWin::handleNameCheck);
    connect(timecheck, &QCheckBox::stateChanged, this, &VeloriaWin::handleTimeCheck);
    connect(distriCheck, &QCheckBox::stateChanged, this, &VeloriaWin::showDistribution);
    connect(jobListClicks, &ItemViewClicks::clicked, this, [this](const QModelIndex &index) {
        handleJobSelection(joblistView->itemFromIndex(index));
    });
    // The stack size request goes out before the previews move.
    connect(serverStackClicks, &ItemViewClicks::clicked, this,
        [this](const QModelIndex &index) { getStackSize(serverstackBox->itemFromIndex(index)); });
    connect(serverStackClicks, &ItemViewClicks::clicked, this,
        [this](const QModelIndex &index) { updatePreviews(serverstackBox->itemFromIndex(index)); });
}

void VeloriaWin::setUpTabOrder()
{
    // The tab widget takes part through its tab bar: naming the tab widget
    // itself would move the focus chain of all its pages along with it.
    const QList<QWidget *> order = { dloadselectedButton, clientstackListView, timecheck, passEdit,
        joblistView, serverstackBox, distriCheck, namecheck, rxtcheck, tabWidget3->tabBar(),
        serverEdit, liststrainCheck, strainEdit, loginEdit, listallCheck, connectButton,
        libraryButton, dloadallButton, canceltransButton, localfolderButton, countButton, cbCheck,
        changeButton, micronCBoxEdit, pixelCBoxEdit };
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void VeloriaWin::languageChange()
{
    retranslateUi(this);
    serverEdit->setText(Settings::defaultServerHost());
}

void VeloriaWin::init()
{
    setWindowTitle(versionCaption());
    statusLabel->setText(QStringLiteral("Welcome to ") + windowTitle());

    imageWindow = new ImageWindow(nullptr, nullptr, false, {});
    infoWin = new rxtInfoWin(nullptr, nullptr, false, {});
    connect(imageWindow, &ImageWindow::infoFromStack, this, &VeloriaWin::setInfoFromStack);
    connect(imageWindow, &ImageWindow::countChanged, this, &VeloriaWin::updateCount);
    connect(imageWindow->veloriaStack, &VeloriaStack::countChanged, this, &VeloriaWin::updateCount);
    connect(this, &VeloriaWin::countButtonPress, imageWindow, &ImageWindow::loadTemp);

    serverEdit->setText(Settings::defaultServerHost());
    loginEdit->setText(QStringLiteral("Enter user"));
    strainEdit->setText(QStringLiteral("Enter strain"));

    passEdit->setText(Settings::listPassword());
    passEdit->hide();
    passLabel->hide();

    changeButton->setEnabled(false);

    rxtLink = 0;
    avgStackBytes = 0;
    doneCount = 0;
    lastDoneCount = 0;
    progressByStacks = 0;
    connected = 0;

    checkVersion();
    refreshClientStackList();

    distriCheck->setEnabled(false);
    distriCheck->setChecked(false);
}

void VeloriaWin::destroy()
{
    for (MyHTTP *channel : std::as_const(connections))
        delete channel;
    connections.clear();
    delete imageWindow;
    imageWindow = nullptr;
}

void VeloriaWin::fileExit()
{
    close();
    if (imageWindow)
        imageWindow->close();
}
