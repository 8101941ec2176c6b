#include "stacksaver.h"

#include "filedialog.h"
#include "jpgprefs.h"
#include "plainmessage.h"
#include "regularfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>

#include <new>

namespace StackSaver {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VeloriaStack", text);
}

QString askForLocation(QWidget *parent)
{
    return FileDialog::askForFolder(
        parent, tr("Select a location for the directory of the stack you will save:"));
}

// The location chosen while ".jpgprefs" is missing, remembered there; the
// home folder when the user declines to choose.
QString firstLocation(QWidget *parent)
{
    QString location = askForLocation(parent);
    if (location.isEmpty()) {
        location = QDir::homePath();
        showPlainMessage(parent, QMessageBox::Information, tr("Setting directory to default"),
            tr("Inappropriate selection! Setting directory to default: ") + location);
    }
    JpgPrefs::writeLocation(location);
    return location;
}

// The location from ".jpgprefs", asked for first while the file is missing.
// False, once the user has been told, when the file cannot be read: without
// it there is no telling where the stack belongs.
bool rememberedLocation(QWidget *parent, QString &location)
{
    QString problem;
    switch (JpgPrefs::readLocation(location, &problem)) {
    case JpgPrefs::Reading::Unreadable:
        showPlainMessage(parent, QMessageBox::Warning, tr("Stack not saved"),
            tr("The file ") + JpgPrefs::prefsPath()
                + tr(", which names the location of saved stacks, cannot be read (") + problem
                + tr("). No image has been saved."));
        return false;
    case JpgPrefs::Reading::Missing:
        location = firstLocation(parent);
        return true;
    case JpgPrefs::Reading::Read:
        return true;
    }
    return false;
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

// An empty or relative location would name a folder under wherever the
// program was started, which is no place the user chose.
bool enterLocation(QDir &dir, const QString &location)
{
    return !location.isEmpty() && !QDir::isRelativePath(location) && enter(dir, location);
}

// Encoded in memory first: the image writer takes no notice of a file write
// that fails (a full disk), and a file cut short would pass for a saved image.
bool writeJpeg(const QImage &image, const QString &path, RegularFile::Replace how)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    try {
        return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG", defaultQuality)
            && RegularFile::replaceWhole(path, bytes, how);
    } catch (const std::bad_alloc &) {
        // The encoded bytes found no memory to grow into: not written.
        return false;
    }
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
    // The user confirmed the replacement, so a file the user may write is
    // written even in a folder that takes no new file.
    return writeJpeg(image, path, RegularFile::Replace::InPlaceIfNeeded);
}

void saveStack(QWidget *parent, const QString &stackName, const QVector<QImage> &images)
{
    QString location;
    if (!rememberedLocation(parent, location))
        return;
    QDir dir;
    bool usable = enterLocation(dir, location);
    if (!usable) {
        // The location has gone (a disk not mounted, a folder removed): this
        // stack goes where the user says now, or nowhere. ".jpgprefs" keeps
        // the old one for when it is back.
        location = askForLocation(parent);
        if (location.isEmpty())
            return;
        usable = enterLocation(dir, location);
    }
    // Once a folder on the way cannot be entered, the rest are only named
    // for the message; nothing is written beside them.
    QString target = usable ? dir.absolutePath() : location;
    usable = usable && enter(dir, QStringLiteral("jpgs"));
    target = usable ? dir.absolutePath() : target + QStringLiteral("/jpgs");

    const QString folder = JpgPrefs::safeFolderName(stackName);
    const bool existed = usable && dir.cd(folder);
    if (existed && JpgPrefs::holdsSavedStack(dir, int(images.size()))) {
        showPlainMessage(parent, QMessageBox::Information, tr("Stack exist"),
            tr("Stack has been saved in the directory ") + dir.absolutePath());
        return;
    }
    usable = existed || (usable && enter(dir, folder));
    target = usable ? dir.absolutePath() : target + u'/' + folder;
    QList<int> unsaved;
    for (int i = 0; i < images.size(); ++i) {
        const QString path = target + u'/' + JpgPrefs::imageFileName(i);
        if (!usable || !writeJpeg(images.at(i), path, RegularFile::Replace::Atomically))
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
