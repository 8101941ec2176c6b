// Connecting to the job list or the library, filtering and sorting it.

#include "veloriawin.h"

#include "joblistreply.h"
#include "localeawareitem.h"
#include "myhttp.h"
#include "plainmessage.h"
#include "replytext.h"
#include "serverrequests.h"
#include "slidelookups.h"
#include "veloriahrp.h"
#include "veloriapreview.h"

#include <QHeaderView>
#include <QScopedValueRollback>

namespace {

// Texts of a job list row; only the first six have columns of their own.
constexpr int rowTextCount = 8;
// The key the time sort orders by, held in every row but never shown.
constexpr int keyColumn = 6;

void setNameTitle(VeloriaWin &w, const QString &title)
{
    w.namecheck->setText(title);
    w.joblistView->headerItem()->setText(0, title);
}

void addRow(QTreeWidget *view, const QStringList &texts)
{
    // Given to the view only once it is whole, so a sorted view places it
    // by the locale's collation (see LocaleAwareItem).
    view->addTopLevelItem(new LocaleAwareItem(texts));
}

// The view sorts by header sections only, so the key gets one that stays
// hidden; the rows already carry its text.
void ensureKeyColumn(QTreeWidget *view)
{
    if (view->columnCount() > keyColumn)
        return;
    view->setColumnCount(keyColumn + 1);
    view->header()->hideSection(keyColumn);
}

void widenBy(QHeaderView *header, int column, int pixels)
{
    header->resizeSection(column, qMax(0, header->sectionSize(column) + pixels));
}

// Both connect buttons: a fresh list with its placeholder row, then the job
// list request of the mode.
void connectToList(VeloriaWin &w, const QString &mode, const QString &status)
{
    w.joblistView->clear();
    w.serverstackBox->clear();
    w.namecheck->setChecked(false);
    w.timecheck->setChecked(false);
    QStringList placeholder(rowTextCount);
    placeholder[0] = VeloriaWin::tr("Connecting...");
    addRow(w.joblistView, placeholder);
    w.statusLabel->setText(status);

    w.listMode = mode;
    const int i = w.nextAvailableCon();
    MyHTTP *channel = w.connections.at(i);
    channel->setTask(ServerTask::connect);
    channel->setHost(ServerRequest::jobListUrl(w.serverEdit->text(), mode));
    // The previews fetch their slide images from the server connected to.
    const QString base = serverUrl(w.serverEdit->text(), QStringLiteral("/"));
    w.hiresPreview->setHost(base);
    w.preview->setHost(base);
    channel->get();
}

// Both filter boxes. The name test runs whatever the box's new state, and
// turning the box off from here runs this again at once through toggled().
void filterList(VeloriaWin &w, bool state, QLineEdit *field, QCheckBox *box,
    const QString &placeholder, const QString &caption, const QString &text)
{
    const QString name = field->text().simplified();
    if (name.isEmpty() || name == placeholder) {
        showPlainMessage(&w, QMessageBox::Warning, caption, text);
        box->setChecked(false);
        return;
    }
    const int i = w.nextAvailableCon();
    MyHTTP *channel = w.connections.at(i);
    channel->setTask(ServerTask::connect);
    // The name goes out as typed; only the test above reads it simplified.
    const QString host = w.serverEdit->text();
    channel->setHost(state
            ? ServerRequest::filteredJobListUrl(host, field->text(), w.passEdit->text(), w.listMode)
            : ServerRequest::jobListUrl(host, w.listMode));
    channel->get();
}

} // namespace

void VeloriaWin::handleConnectButton()
{
    forgetStackListRequest();
    setNameTitle(*this, tr("Job"));
    distriCheck->setEnabled(false);
    distriCheck->setChecked(false);
    connectToList(*this, listModeText(ListMode::Jobs),
        tr("Connecting to ") + serverEdit->text() + QStringLiteral("..."));
}

void VeloriaWin::handleLibraryButton()
{
    forgetStackListRequest();
    setNameTitle(*this, tr("Case"));
    connectToList(*this, listModeText(ListMode::Library),
        tr("Connecting to ") + serverEdit->text() + tr(" image library..."));
}

void VeloriaWin::handleListAllCheck(bool state)
{
    listMode = listModeText(ListMode::Jobs);
    setNameTitle(*this, tr("Job"));
    filterList(*this, state, loginEdit, listallCheck, QStringLiteral("Enter user"),
        tr("Null User name"), tr("Please enter your user name that is used in Tervo."));
}

void VeloriaWin::handleListStrainCheck(bool state)
{
    listMode = listModeText(ListMode::Library);
    setNameTitle(*this, tr("Case"));
    filterList(*this, state, strainEdit, liststrainCheck, QStringLiteral("Enter strain"),
        tr("Null Strain name"), tr("Please enter the strain name you want to select."));
}

void VeloriaWin::handleNameCheck(int x)
{
    if (x != Qt::Checked)
        return;
    timecheck->setChecked(false);
    joblistView->sortItems(0, Qt::AscendingOrder);
}

void VeloriaWin::handleTimeCheck(int x)
{
    if (x != Qt::Checked)
        return;
    namecheck->setChecked(false);
    ensureKeyColumn(joblistView);
    joblistView->sortItems(keyColumn, Qt::DescendingOrder);
}

void VeloriaWin::jobListReply(int i)
{
    if (listModeOf(listMode) == ListMode::Jobs)
        statusLabel->setText(tr("Connected to ") + serverEdit->text());
    else
        statusLabel->setText(tr("Connected to ") + serverEdit->text() + tr(" image library."));

    const QString text = replyText(connections.at(i));
    joblistView->clear();
    const QList<JobListLine> lines = parseJobListReply(text, listMode);
    QStringList slides;
    slides.reserve(lines.size());
    for (const JobListLine &line : lines)
        slides << line.slide;
    // All of the reply's slides at once, on one connection: the window waits
    // one database/connectTimeout at most, whatever the database does, and
    // each row answered by then shows its slide's data.
    SlideLookups lookups(slides);
    const QScopedValueRollback<SlideLookups *> lookingUp(slideLookups, &lookups);
    for (const JobListLine &line : lines) {
        QString strain;
        QString sex;
        QString age;
        // Answers from the look-ups above; a slide they did not answer gets
        // an error row of its own, just before this line's row.
        fetchRXTInfo(line.slide, strain, sex, age);
        addRow(joblistView, line.rowTexts(strain, sex, age));
    }

    QHeaderView *header = joblistView->header();
    widenBy(header, 0, -15);
    widenBy(header, 1, 10);
    widenBy(header, 4, 8);
}
