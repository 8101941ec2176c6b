#pragma once

#include "downloadshortfall.h"
#include "stackinfo.h"
#include "ui_veloriawin.h"

#include <QDir>
#include <QMainWindow>
#include <QString>
#include <QVector>

class ImageWindow;
class MyHTTP;
class rxtInfoWin;
class QTreeWidgetItem;
class QListWidgetItem;
class ItemViewClicks;
class SlideLookups;
class StackPresence;

// The main window: server and job lists, downloads, local stacks, the stack
// information panel and the two slide previews. Its slots live in sibling
// files by capability (veloriawin_*.cpp).
class VeloriaWin : public QMainWindow, public Ui::VeloriaWin {
    Q_OBJECT

public:
    explicit VeloriaWin(
        QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags fl = Qt::Window);
    ~VeloriaWin() override;

    QString localJob;
    QString scope;
    QString listMode;
    QVector<QString> downloadJobs;
    int lastDoneCount = 0;
    int avgStackBytes = 0;
    QVector<QString> downloadQueue;
    QDir stacksDir;
    // Why the stacks folder cannot be used; empty while it can.
    QString stacksFolderProblem;
    // Whether the local list holds what the local jobs file held (and what
    // was added to both since); a download rebuilds a list that does not.
    bool localListFromJobsFile = false;
    // Why the local jobs file cannot be read or written; empty while it can.
    // No stack is fetched meanwhile, as none could be recorded.
    QString jobsFileProblem;
    // The stacks of the current download run that were not stored.
    DownloadShortfall runShortfall;
    ImageWindow *imageWindow = nullptr;
    QVector<MyHTTP *> connections;
    StackInfo stackInfo;
    MyHTTP *newConnection = nullptr;
    int doneCount = 0;
    int progressByStacks = 0;
    int connected = 0;
    rxtInfoWin *infoWin = nullptr;
    int rxtLink = 0;
    QString currentSlide;
    QString selectedJob;

    virtual int nextAvailableCon();
    virtual bool existsLocally(QString stackLine);
    // What keeps the local stacks from taking a download (the stacks folder
    // first, then the local jobs file); empty when nothing does.
    QString localStacksProblem() const;

public slots:
    virtual void fileExit();
    virtual void checkVersion();
    virtual void setSomeInfoFromStack();
    virtual void setInfoFromStack(StackInfo si);
    virtual void refreshClientStackList();
    virtual void dataReady(int i);
    virtual void openURL(QString *url);
    virtual void writeJobsFile();
    virtual void handleCountButton();
    virtual void handleConnectButton();
    virtual void handleCBoxButton(bool state);
    virtual void handleChangeButton();
    virtual void handleFolderButton();
    virtual void handleJobSelection(QTreeWidgetItem *selItem);
    virtual void getScopeInfo(QString job);
    virtual void handleStackDownload();
    virtual void updatePreviews(QString text);
    virtual void updatePreviews(QTreeWidgetItem *lvi);
    virtual void updatePreviews(QListWidgetItem *selItem);
    virtual void getStackSize(QListWidgetItem *selItem);
    virtual void handleListAllCheck(bool state);
    virtual void handleListStrainCheck(bool state);
    virtual void updateMMEdit();
    virtual void updatePixEdit();
    virtual void updateCount(int count);
    virtual void updateJobProgress(int done, int total);
    virtual void updateDloadStatus(int numStacks);
    virtual void handleCancelButton();
    virtual void handleDloadAllButton();
    virtual void handleLibraryButton();
    virtual void rxtCheck(int x);
    virtual void handleHelpButton();
    virtual void fetchRXTInfo(QString theSlide, QString &strain, QString &sex, QString &age);
    virtual void handleNameCheck(int x);
    virtual void handleTimeCheck(int x);
    virtual void showDistribution(int x);

signals:
    void countButtonPress();

protected slots:
    virtual void languageChange();

protected:
    // The branches of dataReady(), one per task, each beside the capability
    // that sent the request. i is the pool position of the channel that
    // carries the reply; a branch may start the next request on it at once.
    virtual void jobListReply(int i); // "connect"
    virtual void versionReply(int i); // "version"
    virtual void fileTimeReply(int i); // "get file time"
    virtual void stackListReply(int i); // "job select"
    virtual void scopeReply(int i); // "get scope"
    virtual void slideReply(int i); // "get slide"
    virtual void stackSizeReply(int i); // "get size"
    virtual void stackPathReply(int i); // "get stack path"
    virtual void downloadReply(int i); // "download"
    // The failure path of dataReady(): the status line names the server.
    void requestFailed();

private:
    void init();
    // While a press of "Download" queues its stacks: the stacks folder as
    // listed once for the press, which existsLocally() answers from.
    StackPresence *pressListing = nullptr;
    // Ends a download run: the queue emptied, the counters and bars reset,
    // status in the status line.
    void endRun(const QString &status);
    // Ends a download run that the local stacks can no longer take: the
    // stacks still queued count as not stored.
    void endRunUnavailable(const QString &problem);
    void destroy();
    void setUpLists();
    void connectForm();
    void setUpTabOrder();
    // Starts a request on a pool channel: the task, then url unless it is
    // null (the channel then repeats its last request), then get().
    int sendPoolRequest(const QString &task, const QString &url);
    // The pool channel that carries the stack list request of the job clicked
    // last, -1 once it has answered: a stack list on any other channel
    // answers an earlier click and is dropped.
    int stackListChannel = -1;
    // A new job list: a stack list still on its way answers the old one.
    void forgetStackListRequest() { stackListChannel = -1; }

    // Clicks in the job list and the server stack list, empty space included.
    ItemViewClicks *jobListClicks = nullptr;
    ItemViewClicks *serverStackClicks = nullptr;
    // While a job list reply is read: the answers of the slide look-ups it
    // made for all of its slides at once, which fetchRXTInfo reads.
    SlideLookups *slideLookups = nullptr;
};
