// The download queue and its progress.

#include "veloriawin.h"

#include "downloadprogress.h"
#include "localjobsfile.h"
#include "localjobsstore.h"
#include "locallist.h"
#include "localstacks.h"
#include "myhttp.h"
#include "plainlabel.h"
#include "progresssteps.h"
#include "replytext.h"
#include "serverrequests.h"
#include "stackdownload.h"
#include "stackname.h"
#include "stackpresence.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelection>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

DownloadCounters countersOf(const VeloriaWin &w)
{
    return { w.doneCount, w.lastDoneCount, w.avgStackBytes, w.progressByStacks };
}

void keepCounters(VeloriaWin &w, const DownloadCounters &counters)
{
    w.doneCount = counters.doneCount;
    w.lastDoneCount = counters.lastDoneCount;
    w.avgStackBytes = counters.avgStackBytes;
    w.progressByStacks = counters.progressByStacks;
}

void askForStackPath(VeloriaWin &w, MyHTTP *channel, const QString &stackLine)
{
    channel->setTask(ServerTask::stackPath);
    channel->setHost(ServerRequest::stackPathUrl(w.serverEdit->text(), stackLine, w.listMode));
    channel->get();
}

// Only the web is fetched: a reply naming a local file or inline data must
// not end up in the stacks folder.
bool isWebUrl(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void warnRefused(const QString &name)
{
    qWarning() << "Stack refused, its name is no file name in the stacks folder:" << name;
}

// Stack lines come from the server; no markup of theirs is rendered.
void showStatus(VeloriaWin &w, const QString &text)
{
    setPlainText(w.statusLabel, text);
}

// The job item named job, searched from the current item on and wrapping
// around. Only job items qualify: a stack filed under a stack item would be
// lost when the list is written and rebuilt.
QTreeWidgetItem *findJobItem(QTreeWidget *view, const QString &job)
{
    const int count = view->topLevelItemCount();
    int start = 0;
    if (QTreeWidgetItem *current = view->currentItem()) {
        QTreeWidgetItem *top = current;
        while (top->parent())
            top = top->parent();
        // A stack item's job comes before it in tree order.
        start = view->indexOfTopLevelItem(top) + (top == current ? 0 : 1);
    }
    for (int k = 0; k < count; ++k) {
        QTreeWidgetItem *item = view->topLevelItem((start + k) % count);
        if (item->text(0) == job)
            return item;
    }
    return nullptr;
}

// A downloaded stack belongs where it was downloaded for: an item of it
// under another job (its file deleted since the list was built) goes, and
// a job item left without stacks with it.
void takeFromOtherJobs(QTreeWidget *view, const QTreeWidgetItem *jobItem, const QString &stack)
{
    for (int j = view->topLevelItemCount() - 1; j >= 0; --j) {
        QTreeWidgetItem *other = view->topLevelItem(j);
        if (other == jobItem)
            continue;
        bool took = false;
        for (int k = other->childCount() - 1; k >= 0; --k) {
            if (other->child(k)->text(0) == stack) {
                delete other->takeChild(k);
                took = true;
            }
        }
        if (took && other->childCount() == 0)
            delete view->takeTopLevelItem(j);
    }
}

// The stack's new item, or null when the job item held it already.
QTreeWidgetItem *fileUnderJob(QTreeWidget *view, const QString &job, const QString &stack)
{
    QTreeWidgetItem *jobItem = findJobItem(view, job);
    if (!jobItem)
        jobItem = new LocalListItem(view, job);
    takeFromOtherJobs(view, jobItem, stack);
    // A stack downloaded again after its file was deleted is listed once.
    for (int k = 0; k < jobItem->childCount(); ++k) {
        if (jobItem->child(k)->text(0) == stack)
            return nullptr;
    }
    return new LocalListItem(jobItem, stack);
}

// Takes back the item of a stack that was not recorded, with its job item
// when that holds nothing else.
void unfile(QTreeWidgetItem *item)
{
    QTreeWidgetItem *jobItem = item->parent();
    delete item;
    if (jobItem->childCount() == 0)
        delete jobItem;
}

// The selected rows, top to bottom, read from the selection's ranges: asking
// every row whether it is selected costs a search of the ranges per row.
QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    const QItemSelection selection = list->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Inserts each of entries at the front of queue in turn, in one pass: the
// run works from the back, so it takes the first of them first.
void prependInTurn(QVector<QString> &queue, const QStringList &entries)
{
    QVector<QString> grown;
    grown.reserve(entries.size() + queue.size());
    std::copy(entries.crbegin(), entries.crend(), std::back_inserter(grown));
    grown += queue;
    queue = std::move(grown);
}

} // namespace

bool VeloriaWin::existsLocally(QString stackLine)
{
    if (pressListing)
        return pressListing->isQueued(stackLine) || pressListing->isStored(stackLine);
    const StackPresence presence(stacksDir, downloadQueue);
    return presence.isQueued(stackLine) || presence.isStored(stackLine);
}

void VeloriaWin::handleStackDownload()
{
    // The folder or the jobs file may have been mended since, or the list may
    // still lack the local jobs file's jobs: the rebuild tries all again.
    if (!localStacksProblem().isEmpty() || !localListFromJobsFile)
        refreshClientStackList();
    if (!localStacksProblem().isEmpty()) {
        showStatus(*this, LocalStacks::unavailableText(localStacksProblem()));
        return;
    }
    QTreeWidgetItem *jobRow = joblistView->currentItem();
    // Named as the local jobs file keeps it, so that every stack of a long
    // job name lands under one job item.
    const QString job
        = jobRow ? LocalJobsFile::storedJobName(jobRow->text(0).simplified()) : QString();
    // One listing for the whole press: the server's list may be long.
    StackPresence presence(stacksDir, downloadQueue);
    pressListing = &presence;
    const auto pressDone = qScopeGuard([this] { pressListing = nullptr; });
    QStringList queued;
    QStringList foundStored;
    DownloadShortfall refused;
    for (int j : selectedRows(serverstackBox)) {
        const QString text = serverstackBox->item(j)->text();
        // Looked up as listed, so a line with extra spaces is queued again.
        if (existsLocally(text)) {
            // Stored before (a run killed before it recorded the stack, say):
            // recorded, not fetched again.
            if (!presence.isQueued(text) && presence.isStored(text) && StackName::isValid(text))
                foundStored.append(text);
            continue;
        }
        const QString name = text.simplified();
        if (!StackName::isValid(name)) {
            warnRefused(name);
            refused.miss(name, StackDownload::refusedReason());
            continue;
        }
        presence.addQueued(name);
        queued.append(name);
    }
    if (!queued.isEmpty() || !foundStored.isEmpty()) {
        // Nothing is fetched that could not be recorded: the lock and the
        // file are tried, and whether the home takes a new one.
        jobsFileProblem = LocalJobsStore::update(LocalJobsFile::filePath(),
            { LocalJobsEdit::Placing::AddedIfUnlisted, { { job, foundStored } } });
        if (!jobsFileProblem.isEmpty()) {
            showStatus(*this, LocalStacks::unavailableText(jobsFileProblem));
            return;
        }
        if (!foundStored.isEmpty())
            refreshClientStackList();
    }

    // A press with nothing queued before starts a new run.
    if (downloadQueue.isEmpty())
        runShortfall = DownloadShortfall();
    runShortfall.asked += int(queued.size()) + refused.missed;
    runShortfall.miss(refused.firstName, refused.firstReason, refused.missed);
    prependInTurn(downloadQueue, queued);
    prependInTurn(downloadJobs, QStringList(queued.size(), job));
    updateDloadStatus(int(downloadQueue.size()));
    DownloadCounters counters = countersOf(*this);
    setTotalSteps(jobProgress, DownloadProgress::totalSteps(counters, int(downloadQueue.size())));
    keepCounters(*this, counters);

    if (queued.isEmpty()) {
        // No run takes the refused stacks: the user hears of them now.
        if (downloadQueue.isEmpty() && runShortfall.missed > 0) {
            showStatus(*this, runShortfall.endText());
            runShortfall = DownloadShortfall();
        }
        return;
    }
    // A run that is active (or halted) takes the new stacks after its own.
    if (downloadQueue.size() != queued.size())
        return;
    MyHTTP *channel = connections.at(nextAvailableCon());
    connect(channel, &MyHTTP::progress, this, &VeloriaWin::updateJobProgress);
    askForStackPath(*this, channel, downloadQueue.last());
    showStatus(*this, tr("Downloading stack: ") + downloadQueue.last());
}

void VeloriaWin::updateJobProgress(int done, int total)
{
    DownloadCounters counters = countersOf(*this);
    const ProgressReport report
        = DownloadProgress::report(counters, int(downloadQueue.size()), done, total);
    keepCounters(*this, counters);
    for (int steps : report.jobTotalSteps)
        setTotalSteps(jobProgress, steps);
    setProgress(jobProgress, report.jobProgress);
    setProgress(stackProgress, report.stackProgress);
}

void VeloriaWin::updateDloadStatus(int numStacks)
{
    downloadStatus->setText(DownloadProgress::remainingText(numStacks, connected != 0));
}

void VeloriaWin::handleCancelButton()
{
    updateDloadStatus(0);
    setTotalSteps(jobProgress, 0);
    setTotalSteps(stackProgress, 0);
    downloadQueue = QVector<QString>();
    runShortfall = DownloadShortfall();

    // Deleting a channel abandons its transfer without a report; the pool
    // makes new channels when asked.
    const QVector<MyHTTP *> channels = std::exchange(connections, QVector<MyHTTP *>());
    for (MyHTTP *channel : channels)
        delete channel;
    newConnection = nullptr;

    lastDoneCount = 0;
    avgStackBytes = 0;
    doneCount = 0;
    setTotalSteps(jobProgress, 0);
    setTotalSteps(stackProgress, 0);
    showStatus(*this, tr("Job Cancelled."));
}

void VeloriaWin::handleDloadAllButton()
{
    // One range for all rows: selecting row by row merges the selection
    // anew each time, which grows with the square of the rows.
    serverstackBox->selectAll();
    handleStackDownload();
}

void VeloriaWin::stackPathReply(int i)
{
    MyHTTP *channel = connections.value(i);
    if (!channel)
        return;
    // The reply names the stack file as it is, nothing trimmed.
    const QString url = replyText(channel);
    if (!isWebUrl(url)) {
        // The location may hold anything; the stack's name says enough.
        qWarning() << "Stack not fetched, its location is no http or https URL:"
                   << downloadQueue.value(downloadQueue.size() - 1);
        requestFailed();
        return;
    }
    channel->setHost(url);
    channel->useProgressBar(stackProgress);
    channel->setTask(ServerTask::download);
    channel->get();
}

void VeloriaWin::endRun(const QString &status)
{
    downloadQueue = QVector<QString>();
    runShortfall = DownloadShortfall();
    showStatus(*this, status);
    setTotalSteps(jobProgress, 0);
    setTotalSteps(stackProgress, 0);
    lastDoneCount = 0;
    avgStackBytes = 0;
    doneCount = 0;
}

void VeloriaWin::endRunUnavailable(const QString &problem)
{
    runShortfall.miss(
        downloadQueue.value(downloadQueue.size() - 1), problem, int(downloadQueue.size()));
    QString status = LocalStacks::unavailableText(problem);
    if (runShortfall.missed > 0)
        status += QLatin1Char(' ') + runShortfall.countText();
    updateDloadStatus(0);
    endRun(status);
}

void VeloriaWin::downloadReply(int i)
{
    QPointer<MyHTTP> channel = connections.value(i);
    if (!channel || downloadQueue.isEmpty())
        return;
    if (!stacksFolderProblem.isEmpty()) {
        // Lost with the folder since the run began: no other folder takes the stacks.
        channel->releaseBuffer();
        endRunUnavailable(stacksFolderProblem);
        return;
    }
    const QString name = downloadQueue.last();
    const QString job = downloadJobs.value(downloadQueue.size() - 1);
    const QString path = stacksDir.absolutePath() + QLatin1Char('/') + name;
    const bool storedBefore = QFileInfo::exists(path);
    QString reason;
    const StackDownload::StoreResult stored
        = StackDownload::store(stacksDir, name, channel->data(), channel->length(), &reason);
    channel->releaseBuffer();
    QString recordProblem;
    if (stored == StackDownload::StoreResult::Stored) {
        QTreeWidgetItem *item = fileUnderJob(clientstackListView, job, name);
        writeJobsFile();
        recordProblem = jobsFileProblem;
        if (!recordProblem.isEmpty()) {
            if (item)
                unfile(item);
            // Not recorded, a new stack file would lie hidden: it is fetched
            // again once the jobs file can be written.
            if (!storedBefore)
                QFile::remove(path);
        }
    } else {
        if (stored == StackDownload::StoreResult::Refused)
            warnRefused(name);
        runShortfall.miss(name, reason);
    }
    // The rebuild may ask for a folder, and the run may be cancelled meanwhile.
    refreshClientStackList();
    if (!channel || downloadQueue.isEmpty())
        return;

    // The stack not recorded stays queued, so it counts as not stored.
    if (recordProblem.isEmpty())
        downloadQueue.removeLast();
    const QString problem = recordProblem.isEmpty() ? localStacksProblem() : recordProblem;
    if (!problem.isEmpty()) {
        // No later stack could be stored or recorded: none is asked for.
        endRunUnavailable(problem);
        return;
    }
    ++doneCount;
    updateDloadStatus(int(downloadQueue.size()));
    if (downloadQueue.isEmpty()) {
        endRun(runShortfall.endText());
        return;
    }
    showStatus(*this, tr("Downloading Stack: ") + downloadQueue.last());
    askForStackPath(*this, channel, downloadQueue.last());
}
