// The version check and the web pages.

#include "veloriawin.h"

#include "myhttp.h"
#include "replytext.h"
#include "serverrequests.h"
#include "settings.h"
#include "urllauncher.h"
#include "versioncheck.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// A message box without an escape button that Escape and the close box still
// dismiss, answering nothing; Qt's own box would ignore both.
class OfferBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override { QDialog::closeEvent(event); }
};

// True when the user chose to download. The box is modal and runs its own
// event loop, so replies keep arriving while it is open.
bool userWantsDownload(QWidget *parent, const QString &theirs)
{
    QPointer<OfferBox> box
        = new OfferBox(QMessageBox::Warning, QStringLiteral("New Version Available"),
            VersionCheck::offerText(theirs), QMessageBox::NoButton, parent);
    // The server's text is shown as it came, never as markup.
    box->setTextFormat(Qt::PlainText);
    // One role for both keeps them in this order on every platform and
    // leaves the box without an escape button.
    QPushButton *no = box->addButton(QStringLiteral("No, thanks"), QMessageBox::ActionRole);
    QPushButton *yes = box->addButton(QStringLiteral("Yes, download"), QMessageBox::ActionRole);
    box->setDefaultButton(no);
    box->exec();
    // The parent may have gone while the box was open, taking the box along.
    if (!box)
        return false;
    const bool download = box->clickedButton() == yes;
    delete box;
    return download;
}

} // namespace

void VeloriaWin::checkVersion()
{
    const int i = nextAvailableCon();
    MyHTTP *channel = connections.at(i);
    channel->setIndex(i);
    channel->setTask(ServerTask::version);
    channel->setHost(ServerRequest::versionUrl(serverEdit->text()));
    channel->get();
}

void VeloriaWin::openURL(QString *url)
{
    if (url)
        UrlLauncher::launchUrl(*url);
}

void VeloriaWin::handleHelpButton()
{
    QString page = serverUrl(Settings::defaultServerHost(), QStringLiteral("/zelva_tutorial.html"));
    openURL(&page);
}

void VeloriaWin::versionReply(int i)
{
    const std::optional<QString> theirs
        = VersionCheck::newerVersion(VersionCheck::ownCaption(), replyText(connections.at(i)));
    if (!theirs)
        return;
    if (!userWantsDownload(this, *theirs))
        return;
    QString page
        = serverUrl(Settings::defaultServerHost(), QStringLiteral("/register_download.html"));
    openURL(&page);
    close();
}

// Nothing sends this task any more; its reply is taken and dropped.
void VeloriaWin::fileTimeReply(int) { }
