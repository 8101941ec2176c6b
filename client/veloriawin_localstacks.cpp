// The stacks location, the stacks folder and the local list.

#include "localjobsfile.h"
#include "locallist.h"
#include "stackslocation.h"
#include "veloriawin.h"

#include <QFile>
#include <QFileDialog>

namespace {

// The toolkit's folder dialog, non-native so that it behaves alike everywhere.
// The chosen folder's full path, or null when the user declines.
QString askForFolder(QWidget *parent, const QString &caption)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("file dialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setModal(true);
    if (!caption.isNull())
        dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// Enters path, creating it (one level) when it cannot be entered; dir stays
// where it was when neither works.
void enterOrCreate(QDir &dir, const QString &path)
{
    if (path.isEmpty() || dir.cd(path))
        return;
    if (dir.mkdir(path))
        dir.cd(path);
}

// Points dir at the stacks folder under location, with the listing settings
// every listing of the stacks folder uses.
void enterStacksFolder(QDir &dir, const QString &location)
{
    enterOrCreate(dir, location);
    enterOrCreate(dir, dir.absolutePath() + QStringLiteral("/stacks/"));
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
}

} // namespace

void VeloriaWin::refreshClientStackList()
{
    const QString prefsPath = StacksLocation::filePath();
    QString location;
    if (!QFile::exists(prefsPath)) {
        location = askForFolder(this, tr("Select a location for the stacks directory:"));
        if (location.isNull()) {
            location = QDir::homePath();
            statusLabel->setTextFormat(Qt::PlainText);
            statusLabel->setText(tr("Setting directory to default: ") + location);
        }
        StacksLocation::write(prefsPath, location);
    } else {
        location = StacksLocation::read(prefsPath);
    }
    enterStacksFolder(stacksDir, location);

    const QString jobsPath = LocalJobsFile::filePath();
    if (!QFile::exists(jobsPath)) {
        QFile(jobsPath).open(QIODevice::WriteOnly);
        return;
    }
    QFile jobsFile(jobsPath);
    if (!jobsFile.open(QIODevice::ReadOnly))
        return;
    const QList<LocalJob> jobs = LocalJobsFile::read(jobsFile);
    jobsFile.close();
    // QDir keeps its last listing; the folder has changed since (downloads).
    stacksDir.refresh();
    LocalList::rebuild(clientstackListView, LocalJobsFile::keepListed(jobs, stacksDir.entryList()));
}

void VeloriaWin::writeJobsFile()
{
    const QString jobsPath = LocalJobsFile::filePath();
    if (!QFile::exists(jobsPath))
        return;
    LocalJobsFile::write(jobsPath, LocalList::jobs(clientstackListView));
}

void VeloriaWin::handleFolderButton()
{
    statusLabel->setText(tr("Select a location to save the image stacks."));
    const QString prefsPath = StacksLocation::filePath();
    QString location = askForFolder(this, QString());
    if (!location.isNull())
        StacksLocation::write(prefsPath, location);
    else
        location = StacksLocation::read(prefsPath);
    enterStacksFolder(stacksDir, location);
}
