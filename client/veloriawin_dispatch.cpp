// The channel pool and the reply dispatcher.

#include "veloriawin.h"

#include "myhttp.h"
#include "replytask.h"

#include <QtDebug>

int VeloriaWin::nextAvailableCon()
{
    // The lowest idle channel wins, so requests that do not overlap share one.
    for (int i = 0; i < connections.size(); ++i) {
        if (!connections.at(i)->busy()) {
            connections.at(i)->setIndex(i);
            return i;
        }
    }
    newConnection = new MyHTTP;
    connections.append(newConnection);
    connect(newConnection, qOverload<int>(&MyHTTP::done), this, &VeloriaWin::dataReady);
    const int last = int(connections.size()) - 1;
    newConnection->setIndex(last);
    return last;
}

void VeloriaWin::requestFailed()
{
    // Not retried: the user sees which server failed and starts again.
    statusLabel->setText(tr("Connection to ") + serverEdit->text() + tr(" failed!"));
    downloadStatus->setText(tr("0 stacks remaining..."));
    connected = 0;
}

void VeloriaWin::dataReady(int i)
{
    MyHTTP *channel = connections.value(i);
    if (!channel)
        return;
    if (!channel->success()) {
        requestFailed();
        return;
    }
    connected = 1;

    // A copy: the download branches give the channel its next task at once.
    const QString task = channel->task;
    switch (replyTaskFor(task)) {
    case ReplyTask::Connect:
        jobListReply(i);
        break;
    case ReplyTask::Version:
        versionReply(i);
        break;
    case ReplyTask::GetFileTime:
        fileTimeReply(i);
        break;
    case ReplyTask::JobSelect:
        stackListReply(i);
        break;
    case ReplyTask::GetScope:
        scopeReply(i);
        break;
    case ReplyTask::GetSlide:
        slideReply(i);
        break;
    case ReplyTask::GetSize:
        stackSizeReply(i);
        break;
    case ReplyTask::GetStackPath:
        stackPathReply(i);
        break;
    case ReplyTask::Download:
        downloadReply(i);
        break;
    case ReplyTask::Unknown:
        // A sender's typo would land here; the tests fail on this message.
        qWarning() << "Reply dropped, its task is unknown:" << task;
        break;
    }
}
