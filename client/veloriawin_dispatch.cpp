// The channel pool and the reply dispatcher.

#include "veloriawin.h"

#include "myhttp.h"
#include "replytask.h"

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

void VeloriaWin::dataReady(int i)
{
    MyHTTP *channel = connections.value(i);
    if (!channel)
        return;
    if (!channel->success()) {
        // Not retried: the user sees which server failed and starts again.
        statusLabel->setText(tr("Connection to ") + serverEdit->text() + tr(" failed!"));
        downloadStatus->setText(tr("0 stacks remaining..."));
        connected = 0;
        return;
    }
    connected = 1;

    // A copy: the download branches give the channel its next task at once.
    const QString task = channel->task;
    switch (replyTaskFor(task)) {
    case ReplyTask::Connect:
        // The job list reply is handled here by the job list (veloriawin_joblist.cpp).
        break;
    case ReplyTask::Version:
        // The version reply is handled here by the version check (veloriawin_version.cpp).
        break;
    case ReplyTask::GetFileTime:
        // Taken and dropped by the version check (veloriawin_version.cpp).
        break;
    case ReplyTask::JobSelect:
        // The stack list reply is handled here by job selection (veloriawin_jobselect.cpp).
        break;
    case ReplyTask::GetScope:
        // The scope reply is handled here by job selection (veloriawin_jobselect.cpp).
        break;
    case ReplyTask::GetSlide:
        // The slide reply is handled here by job selection (veloriawin_jobselect.cpp).
        break;
    case ReplyTask::GetSize:
        // The stack size reply is handled here by job selection (veloriawin_jobselect.cpp).
        break;
    case ReplyTask::GetStackPath:
        // The stack path reply is handled here by the downloads (veloriawin_downloads.cpp).
        break;
    case ReplyTask::Download:
        // The stack file is stored here by the downloads (veloriawin_downloads.cpp).
        break;
    case ReplyTask::Unknown:
        break;
    }
}
