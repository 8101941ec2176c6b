#pragma once

#include <QImage>
#include <QString>
#include <QVector>

class QWidget;

// Saving what the stack display shows, without marks or box, as JPEG files.
// The dialogs and messages are modal over parent.
namespace StackSaver {

// The JPEG writer's own default quality.
constexpr int defaultQuality = -1;

// Asks for a file name and writes image there; false if the dialog was
// cancelled or not all of the image was written. A file the user chose to
// replace is written in place where its folder takes no new file.
bool saveImage(QWidget *parent, const QImage &image);

// Writes every image as 1.jpg, 2.jpg, ... into <location>/jpgs/<stack name>,
// asking for the location the first time (it is remembered in ".jpgprefs").
// A folder that already holds as many entries as the stack has images is
// taken as saved and left alone. Nothing is saved when ".jpgprefs" cannot be
// read, and a remembered location that has gone is asked for again for this
// stack; nothing ever goes under the working folder.
void saveStack(QWidget *parent, const QString &stackName, const QVector<QImage> &images);

} // namespace StackSaver
