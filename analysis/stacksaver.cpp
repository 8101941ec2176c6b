#include "stacksaver.h"

#include "filedialog.h"
#include "jpgprefs.h"
#include "plainmessage.h"
#include "regularfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>

namespace StackSaver {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VeloriaStack", text);
}

QString savedStacksLocation(QWidget *parent)
{
    QString location;
    if (JpgPrefs::readLocation(location))
        return location;
    location = FileDialog::askForFolder(
        parent, tr("Select a location for the directory of the stack you will save:"));
    if (location.isEmpty()) {
        location = QDir::homePath();
        showPlainMessage(parent, QMessageBox::Information, tr("Setting directory to default"),
            tr("Inappropriate selection! Setting directory to default: ") + location);
    }
    JpgPrefs::writeLocation(location);
    return location;
}

// Changes into name, creating it first if it is not there; false when dir
// stays where it was.
bool enter(QDir &dir, const QString &name)
{
    if (dir.cd(name))
        return true;
    dir.mkdir(name);
    return dir.cd(name);
}

// Encoded in memory first: the image writer takes no notice of a file write
// that fails (a full disk), and a file cut short would pass for a saved image.
bool writeJpeg(const QImage &image, const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG", defaultQuality)
        && RegularFile::replaceWhole(path, bytes);
}

// The names of the images not written, the first few of them when many.
QString listOfUnsaved(const QList<int> &unsaved)
{
    constexpr int named = 10;
    QStringList names;
    for (int k = 0; k < unsaved.size() && k < named; ++k)
        names << JpgPrefs::imageFileName(unsaved.at(k));
    QString list = names.join(QStringLiteral(", "));
    if (unsaved.size() > named)
        list += tr(" and %1 more").arg(unsaved.size() - named);
    return list;
}

} // namespace

bool saveImage(QWidget *parent, const QImage &image)
{
    // A file to write: the toolkit's save dialog, which asks before replacing one.
    const QString path = FileDialog::askForFileToSave(parent);
    if (path.isEmpty())
        return false;
    return writeJpeg(image, path);
}

void saveStack(QWidget *parent, const QString &stackName, const QVector<QImage> &images)
{
    QDir dir(QDir::currentPath());
    const QString location = savedStacksLocation(parent);
    if (!location.isEmpty())
        enter(dir, location);
    enter(dir, dir.absolutePath() + QStringLiteral("/jpgs/"));

    const QString folder = JpgPrefs::safeFolderName(stackName);
    const bool existed = dir.cd(folder);
    if (existed && JpgPrefs::holdsSavedStack(dir, int(images.size()))) {
        showPlainMessage(parent, QMessageBox::Information, tr("Stack exist"),
            tr("Stack has been saved in the directory ") + dir.absolutePath());
        return;
    }
    // Beside the stack's folder the images would belong to no stack: without
    // the folder nothing is written.
    const bool entered = existed || enter(dir, folder);
    const QString target = entered ? dir.absolutePath() : dir.absolutePath() + u'/' + folder;
    QList<int> unsaved;
    for (int i = 0; i < images.size(); ++i) {
        const QString path = target + u'/' + JpgPrefs::imageFileName(i);
        if (!entered || !writeJpeg(images.at(i), path))
            unsaved << i;
    }

    const QString note
        = tr(".\nNote that all stacks save in the folder ") + QStringLiteral("\"jpgs\".");
    if (unsaved.isEmpty()) {
        showPlainMessage(parent, QMessageBox::Information, tr("Stack saved"),
            tr("ALL JPEG files have been saved in the directory ") + target + note);
        return;
    }
    showPlainMessage(parent, QMessageBox::Warning, tr("Stack not saved"),
        tr("Not all JPEG files have been saved in the directory ") + target + tr(". Not saved: ")
            + listOfUnsaved(unsaved) + note);
}

} // namespace StackSaver
