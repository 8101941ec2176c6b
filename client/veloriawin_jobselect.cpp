// Job selection, the server stack list, scopes and stack sizes.

#include "veloriawin.h"

#include "imagewindow.h"
#include "librarysearch.h"
#include "myhttp.h"
#include "replytext.h"
#include "serverrequests.h"
#include "settings.h"
#include "stacklistreply.h"
#include "veloriahrp.h"
#include "veloriapreview.h"
#include "veloriastack.h"

namespace {

const QString corvanePrefix = QStringLiteral("Corvane and ");

} // namespace

int VeloriaWin::sendPoolRequest(const QString &task, const QString &url)
{
    const int i = nextAvailableCon();
    MyHTTP *channel = connections.at(i);
    channel->setTask(task);
    if (!url.isNull())
        channel->setHost(url);
    channel->get();
    return i;
}

void VeloriaWin::handleJobSelection(QTreeWidgetItem *selItem)
{
    // The stack location belongs to the job shown; a new pick invalidates it.
    distriCheck->setEnabled(false);
    distriCheck->setChecked(false);
    if (!selItem)
        return;
    selectedJob = selItem->text(0);

    hiresPreview->imageLoaded = 0;
    preview->imageLoaded = 0;
    preview->markerVisible = 0;
    hiresPreview->doPaint();
    preview->doPaint();

    QString prefix = QStringLiteral("");
    QString url;
    if (const std::optional<ListMode> mode = listModeOf(listMode))
        url = ServerRequest::stackListUrl(serverEdit->text(), *mode, selectedJob);
    stackListChannel = sendPoolRequest(ServerTask::jobSelect, url);
    if (rxtLink != 0)
        prefix = corvanePrefix;
    serverstackBox->clear();
    serverstackBox->addItem(QStringLiteral("Connecting..."));
    statusLabel->setText(
        QStringLiteral("Connecting to ") + prefix + QStringLiteral("40x image library..."));
}

void VeloriaWin::getScopeInfo(QString job)
{
    QString url;
    if (const std::optional<ListMode> mode = listModeOf(listMode))
        url = ServerRequest::scopeUrl(serverEdit->text(), *mode, job);
    sendPoolRequest(ServerTask::scope, url);
}

void VeloriaWin::getStackSize(QListWidgetItem *selItem)
{
    if (!selItem)
        return;
    // The URL carries the list password: it is never written anywhere.
    sendPoolRequest(ServerTask::size,
        ServerRequest::stackSizeUrl(
            serverEdit->text(), loginEdit->text(), passEdit->text(), selItem->text(), listMode));
}

void VeloriaWin::rxtCheck(int x)
{
    rxtLink = x;
}

void VeloriaWin::stackListReply(int i)
{
    // A late answer to an earlier click would list, and "Download All" file,
    // another job's stacks under the one selected now.
    if (i != stackListChannel)
        return;
    stackListChannel = -1;
    const StackListReply reply = StackListReply::parse(replyText(connections.at(i)));
    currentSlide = reply.slide;

    // The box is read as the reply arrives, not as it was at the click.
    QString prefix = QStringLiteral("");
    if (rxtLink != 0) {
        QString page = librarySearchUrl(Settings::libraryWebHost(), currentSlide);
        openURL(&page);
        prefix = corvanePrefix;
    }

    serverstackBox->clear();
    serverstackBox->addItems(reply.lines);
    getScopeInfo(selectedJob);
    statusLabel->setText(
        QStringLiteral("Connected to ") + prefix + QStringLiteral("40x image library."));
}

void VeloriaWin::scopeReply(int i)
{
    scope = scopeFromReply(replyText(connections.at(i)));
    preview->imageLoaded = 1;
    hiresPreview->scope = scope;
    hiresPreview->slideChange(currentSlide);
    preview->slideChange(currentSlide);
}

void VeloriaWin::slideReply(int i)
{
    currentSlide = slideOfReply(replyText(connections.at(i)));
    sendPoolRequest(
        ServerTask::scope, ServerRequest::scopeUrl(serverEdit->text(), ListMode::Jobs, localJob));
}

void VeloriaWin::stackSizeReply(int i)
{
    const std::optional<int> size = stackSizeFromReply(replyText(connections.at(i)));
    if (size && imageWindow)
        imageWindow->veloriaStack->stackSize = *size;
}
