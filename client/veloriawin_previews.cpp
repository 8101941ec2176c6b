// Pointing both slide previews at a stack, a local job or a local case.

#include "veloriawin.h"

#include "coordinatetriple.h"
#include "serverrequests.h"
#include "stackline.h"
#include "veloriahrp.h"
#include "veloriapreview.h"

#include <QListWidgetItem>
#include <QTreeWidgetItem>

namespace {

CoordinateTriple positionOf(const StackLine &line)
{
    CoordinateTriple t;
    t.x = line.stageX();
    t.y = line.stageY();
    return t;
}

// A local entry whose name starts with a digit is a case named by its slide.
bool isNamedBySlide(const QString &name)
{
    return !name.isEmpty() && name.at(0).isDigit();
}

} // namespace

void VeloriaWin::updatePreviews(QString text)
{
    // The previews need a server to fetch from; the reconnect may clear the
    // server stack list, so text is already a copy of the row.
    if (connected == 0)
        handleConnectButton();
    distriCheck->setEnabled(true);

    const StackLine line(text);
    const QString slide = line.slide();
    const CoordinateTriple t = positionOf(line);
    // Both previews follow the low-resolution one's slide, so another stack
    // of the same slide moves the views without fetching anything.
    if (slide != preview->slide) {
        hiresPreview->scope = scope;
        hiresPreview->slideChange(slide);
        hiresPreview->setLocation(t);
        preview->slideChange(slide);
    } else {
        hiresPreview->setLocation(t);
    }
    preview->setDestination(t);
}

void VeloriaWin::updatePreviews(QTreeWidgetItem *lvi)
{
    if (lvi && lvi->childCount() > 0) {
        hiresPreview->imageLoaded = 0;
        preview->imageLoaded = 0;
        preview->markerVisible = 0;
        hiresPreview->doPaint();
        preview->doPaint();

        const QString base = serverUrl(serverEdit->text(), QStringLiteral("/"));
        hiresPreview->setHost(base);
        preview->setHost(base);

        localJob = lvi->text(0);
        if (isNamedBySlide(localJob)) {
            preview->imageLoaded = 1;
            currentSlide = localJob;
            sendPoolRequest(ServerTask::scope,
                ServerRequest::scopeUrl(serverEdit->text(), ListMode::Library, localJob));
        } else {
            sendPoolRequest(ServerTask::slide,
                ServerRequest::stackListUrl(serverEdit->text(), ListMode::Jobs, localJob));
        }
    } else if (lvi) {
        // A stack's row is named by its simplified stack line.
        preview->markerVisible = 1;
        hiresPreview->imageLoaded = 1;
        updatePreviews(lvi->text(0));
    }
    // The stack location is drawn for the job list's pick, not the local one.
    distriCheck->setEnabled(false);
    distriCheck->setChecked(false);
}

void VeloriaWin::updatePreviews(QListWidgetItem *selItem)
{
    if (!selItem)
        return;
    hiresPreview->imageLoaded = 1;
    preview->markerVisible = 1;
    updatePreviews(selItem->text().simplified());
}
