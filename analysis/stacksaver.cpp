#include "stacksaver.h"

#include "jpgprefs.h"
#include "plainmessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace StackSaver {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VeloriaStack", text);
}

// Modal, non-native, named as the user's tools (and the tests) look for it.
QString askFor(QWidget *parent, QFileDialog::FileMode mode, const QString &caption,
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen)
{
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QStringLiteral("file dialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString savedStacksLocation(QWidget *parent)
{
    QString location;
    if (JpgPrefs::readLocation(location))
        return location;
    location = askFor(parent, QFileDialog::Directory,
        tr("Select a location for the directory of the stack you will save:"));
    if (location.isEmpty()) {
        location = QDir::homePath();
        showPlainMessage(parent, QMessageBox::Information, tr("Setting directory to default"),
            tr("Inappropriate selection! Setting directory to default: ") + location);
    }
    JpgPrefs::writeLocation(location);
    return location;
}

// Changes into name, creating it first if it is not there.
void enter(QDir &dir, const QString &name)
{
    if (!dir.cd(name)) {
        dir.mkdir(name);
        dir.cd(name);
    }
}

} // namespace

bool saveImage(QWidget *parent, const QImage &image)
{
    // A file to write: the toolkit's save dialog, which asks before replacing one.
    const QString path = askFor(parent, QFileDialog::AnyFile, QString(), QFileDialog::AcceptSave);
    if (path.isEmpty())
        return false;
    return image.save(path, "JPEG", defaultQuality);
}

void saveStack(QWidget *parent, const QString &stackName, const QVector<QImage> &images)
{
    QDir dir(QDir::currentPath());
    const QString location = savedStacksLocation(parent);
    if (!location.isEmpty())
        enter(dir, location);
    enter(dir, dir.absolutePath() + QStringLiteral("/jpgs/"));

    const QString folder = JpgPrefs::safeFolderName(stackName);
    if (dir.cd(folder)) {
        if (JpgPrefs::holdsSavedStack(dir, int(images.size()))) {
            showPlainMessage(parent, QMessageBox::Information, tr("Stack exist"),
                tr("Stack has been saved in the directory ") + dir.absolutePath());
            return;
        }
    } else {
        enter(dir, folder);
    }

    for (int i = 0; i < images.size(); ++i)
        images.at(i).save(
            dir.absolutePath() + u'/' + JpgPrefs::imageFileName(i), "JPEG", defaultQuality);

    showPlainMessage(parent, QMessageBox::Information, tr("Stack saved"),
        tr("ALL JPEG files have been saved in the directory ") + dir.absolutePath()
            + tr(".\nNote that all stacks save in the folder ") + QStringLiteral("\"jpgs\"."));
}

} // namespace StackSaver
