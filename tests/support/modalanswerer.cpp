/*
 * Answers modal dialogs for tests by polling every 20 ms for the application's active modal
 * widget. An answerer starts its timer when it is constructed. The first visible modal dialog it
 * finds stops the timer, is recorded into a SeenDialog by describe, and is then passed to the
 * stored action. pressing and choosingFile build answerers on the heap whose actions click a
 * button by its text or fill in and close a file dialog; the caller owns the returned object.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int pollMs = 20;

SeenDialog describe(QWidget *dialog)
{
    SeenDialog s;
    s.seen = true;
    s.className = QLatin1String(dialog->metaObject()->className());
    s.objectName = dialog->objectName();
    s.caption = dialog->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        s.text = box->text();
        for (QAbstractButton *b : box->buttons())
            s.buttons << b->text();
        if (box->defaultButton())
            s.defaultButton = box->defaultButton()->text();
        s.hasEscapeButton = box->escapeButton() != nullptr;
    }
    return s;
}
} // namespace

ModalAnswerer::ModalAnswerer(Action action, int timeoutMs)
    : m_action(std::move(action)), m_remainingPolls(timeoutMs / pollMs)
{
    m_timer.setInterval(pollMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::poll()
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (dialog && dialog->isVisible()) {
        // The timer stops before the action runs, so a dialog is answered only once even if the
        // action lets events run. The description is taken first, while the dialog is still open.
        m_timer.stop();
        m_seen = describe(dialog);
        m_action(dialog);
        return;
    }
    if (--m_remainingPolls <= 0)
        m_timer.stop();
}

bool ModalAnswerer::pressButton(QWidget *dialog, const QString &buttonText)
{
    // A message box's buttons are matched by text alone. In other dialogs, buttons that are not
    // visible are skipped, so a matching hidden button is never clicked.
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == buttonText) {
                b->click();
                return true;
            }
        }
        return false;
    }
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
        if (b->text() == buttonText && b->isVisible()) {
            b->click();
            return true;
        }
    }
    return false;
}

ModalAnswerer *ModalAnswerer::pressing(const QString &buttonText, int timeoutMs)
{
    return new ModalAnswerer([buttonText](QWidget *d) { pressButton(d, buttonText); }, timeoutMs);
}

ModalAnswerer *ModalAnswerer::choosingFile(const QString &path, int timeoutMs)
{
    return new ModalAnswerer(
        [path](QWidget *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            // Any other modal dialog that appears first is rejected, so the test does not hang on
            // it. A modal widget that is not a QDialog is left alone.
            if (!fd) {
                if (auto *dlg = qobject_cast<QDialog *>(d))
                    dlg->reject();
                return;
            }
            if (path.isNull()) {
                fd->reject();
                return;
            }
            if (fd->fileMode() == QFileDialog::Directory) {
                // Open the folder and confirm it with an empty name field: a
                // name selected while the dialog still loads the folder does
                // not reliably reach its result.
                fd->setDirectory(path);
                if (auto *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    edit->clear();
            } else {
                fd->selectFile(path);
            }
            QMetaObject::invokeMethod(fd, "accept");
        },
        timeoutMs);
}
