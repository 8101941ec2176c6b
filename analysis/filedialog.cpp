/*
 * Builds the non-native modal dialog for each question, runs it to the end and returns the first
 * selected path or a null string.
 */
#include "filedialog.h"

#include <QFileDialog>

namespace FileDialog {

namespace {

QString ask(QWidget *parent, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept,
    const QString &caption)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("file dialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    // Only folder mode hides files from the listing.
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setModal(true);
    if (!caption.isNull())
        dialog.setWindowTitle(caption);
    // A rejected dialog and an empty selection both give a null QString, which callers take as a
    // refusal.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString askForFolder(QWidget *parent, const QString &caption)
{
    return ask(parent, QFileDialog::Directory, QFileDialog::AcceptOpen, caption);
}

QString askForFileToSave(QWidget *parent)
{
    return ask(parent, QFileDialog::AnyFile, QFileDialog::AcceptSave, QString());
}

} // namespace FileDialog
