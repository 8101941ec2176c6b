// The download queue and its progress.

#include "veloriawin.h"

#include "downloadprogress.h"
#include "localjobsfile.h"
#include "locallist.h"
#include "myhttp.h"
#include "plainlabel.h"
#include "progresssteps.h"
#include "replytext.h"
#include "serverrequests.h"
#include "stackdownload.h"
#include "stackname.h"
#include "stacksfolder.h"

#include <QPointer>
#include <QUrl>
#include <QtDebug>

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

void fileUnderJob(QTreeWidget *view, const QString &job, const QString &stack)
{
    QTreeWidgetItem *jobItem = findJobItem(view, job);
    if (!jobItem)
        jobItem = new LocalListItem(view, job);
    new LocalListItem(jobItem, stack);
}

} // namespace

bool VeloriaWin::existsLocally(QString stackLine)
{
    if (downloadQueue.contains(stackLine))
        return true;
    // QDir keeps its last listing; downloads have changed the folder since.
    stacksDir.refresh();
    return stacksDir.entryList().contains(stackLine);
}

void VeloriaWin::handleStackDownload()
{
    // The folder may have been mended since, or the list may still lack the
    // local jobs file's jobs: the rebuild tries both again.
    if (!stacksFolderProblem.isEmpty() || !localListFromJobsFile)
        refreshClientStackList();
    if (!stacksFolderProblem.isEmpty()) {
        showStatus(*this, StacksFolder::unavailableText(stacksFolderProblem));
        return;
    }
    QTreeWidgetItem *jobRow = joblistView->currentItem();
    // Named as the local jobs file keeps it, so that every stack of a long
    // job name lands under one job item.
    const QString job
        = jobRow ? LocalJobsFile::storedJobName(jobRow->text(0).simplified()) : QString();
    int count = 0;
    for (int j = 0; j < serverstackBox->count(); ++j) {
        const QListWidgetItem *row = serverstackBox->item(j);
        // Looked up as listed, so a line with extra spaces is queued again.
        if (!row->isSelected() || existsLocally(row->text()))
            continue;
        const QString name = row->text().simplified();
        if (!StackName::isValid(name)) {
            warnRefused(name);
            continue;
        }
        // The front takes new stacks; the run works from the back.
        downloadQueue.prepend(name);
        downloadJobs.prepend(job);
        ++count;
    }
    updateDloadStatus(int(downloadQueue.size()));
    DownloadCounters counters = countersOf(*this);
    setTotalSteps(jobProgress, DownloadProgress::totalSteps(counters, int(downloadQueue.size())));
    keepCounters(*this, counters);

    // A run that is active (or halted) takes the new stacks after its own.
    if (count == 0 || downloadQueue.size() != count)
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
    for (int j = 0; j < serverstackBox->count(); ++j)
        serverstackBox->item(j)->setSelected(true);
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
    showStatus(*this, status);
    setTotalSteps(jobProgress, 0);
    setTotalSteps(stackProgress, 0);
    lastDoneCount = 0;
    avgStackBytes = 0;
    doneCount = 0;
}

void VeloriaWin::downloadReply(int i)
{
    QPointer<MyHTTP> channel = connections.value(i);
    if (!channel || downloadQueue.isEmpty())
        return;
    if (!stacksFolderProblem.isEmpty()) {
        // Lost with the folder since the run began: no other folder takes the stacks.
        channel->releaseBuffer();
        updateDloadStatus(0);
        endRun(StacksFolder::unavailableText(stacksFolderProblem));
        return;
    }
    const QString name = downloadQueue.last();
    const StackDownload::StoreResult stored
        = StackDownload::store(stacksDir, name, channel->data(), channel->length());
    channel->releaseBuffer();
    if (stored == StackDownload::StoreResult::Refused)
        warnRefused(name);
    else
        fileUnderJob(clientstackListView, downloadJobs.value(downloadQueue.size() - 1), name);
    writeJobsFile();
    // The rebuild may ask for a folder, and the run may be cancelled meanwhile.
    refreshClientStackList();
    if (!channel || downloadQueue.isEmpty())
        return;

    downloadQueue.removeLast();
    ++doneCount;
    updateDloadStatus(int(downloadQueue.size()));
    if (downloadQueue.isEmpty()) {
        endRun(tr("Job done."));
        return;
    }
    showStatus(*this, tr("Downloading Stack: ") + downloadQueue.last());
    askForStackPath(*this, channel, downloadQueue.last());
}
