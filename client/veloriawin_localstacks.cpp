// The stacks location, the stacks folder and the local list.

#include "filedialog.h"
#include "localjobsfile.h"
#include "localjobsstore.h"
#include "locallist.h"
#include "localstacks.h"
#include "plainlabel.h"
#include "stacksfolder.h"
#include "stackslocation.h"
#include "veloriawin.h"

#include <QFile>

namespace {

// Points the window's stacksDir at the stacks folder under location, or
// tells the user why it cannot be used; a location file that did not read
// (readProblem) leaves no folder to try. True when the folder can be used.
bool useStacksFolder(VeloriaWin &w, const QString &location, const QString &readProblem)
{
    w.stacksFolderProblem
        = readProblem.isEmpty() ? StacksFolder::enter(w.stacksDir, location) : readProblem;
    if (w.stacksFolderProblem.isEmpty())
        return true;
    setPlainText(w.statusLabel, LocalStacks::unavailableText(w.stacksFolderProblem));
    return false;
}

} // namespace

void VeloriaWin::refreshClientStackList()
{
    const QString prefsPath = StacksLocation::filePath();
    QString location;
    QString readProblem;
    if (!QFile::exists(prefsPath)) {
        location
            = FileDialog::askForFolder(this, tr("Select a location for the stacks directory:"));
        if (location.isNull()) {
            location = QDir::homePath();
            setPlainText(statusLabel, tr("Setting directory to default: ") + location);
        }
        StacksLocation::write(prefsPath, location);
    } else {
        location = StacksLocation::read(prefsPath, &readProblem);
    }
    // Rebuilt against a folder that cannot be listed, the list would lose
    // every stack, and the next download would store that in the jobs file.
    if (!useStacksFolder(*this, location, readProblem))
        return;

    const QString jobsPath = LocalJobsFile::filePath();
    QList<LocalJob> jobs;
    bool missing = false;
    // Read without waiting: a FIFO under the name would hold the program.
    jobsFileProblem = LocalJobsStore::read(jobsPath, &jobs, &missing);
    if (missing) {
        jobsFileProblem = LocalJobsStore::create(jobsPath);
        localListFromJobsFile = jobsFileProblem.isEmpty();
    }
    if (!jobsFileProblem.isEmpty()) {
        setPlainText(statusLabel, LocalStacks::unavailableText(jobsFileProblem));
        return;
    }
    if (missing)
        return;
    // QDir keeps its last listing; the folder has changed since (downloads).
    stacksDir.refresh();
    LocalList::rebuild(clientstackListView, LocalJobsFile::keepListed(jobs, stacksDir.entryList()));
    localListFromJobsFile = true;
}

void VeloriaWin::writeJobsFile()
{
    // The file is read afresh under its lock and each listed stack filed
    // under its listed job: the list may be older than what another copy
    // of the program stored since, and what it does not show (stacks whose
    // files are gone, another copy's jobs) stays. A file deleted meanwhile
    // is made again with the list: a stored stack is never left unrecorded.
    jobsFileProblem = LocalJobsStore::update(LocalJobsFile::filePath(),
        { LocalJobsEdit::Placing::Filed, LocalList::jobs(clientstackListView) });
    if (!jobsFileProblem.isEmpty())
        setPlainText(statusLabel, LocalStacks::unavailableText(jobsFileProblem));
}

QString VeloriaWin::localStacksProblem() const
{
    return stacksFolderProblem.isEmpty() ? jobsFileProblem : stacksFolderProblem;
}

void VeloriaWin::handleFolderButton()
{
    statusLabel->setText(tr("Select a location to save the image stacks."));
    const QString prefsPath = StacksLocation::filePath();
    QString location = FileDialog::askForFolder(this, QString());
    QString readProblem;
    if (!location.isNull())
        StacksLocation::write(prefsPath, location);
    else
        location = StacksLocation::read(prefsPath, &readProblem);
    useStacksFolder(*this, location, readProblem);
}
