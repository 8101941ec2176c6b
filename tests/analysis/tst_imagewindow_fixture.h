#pragma once

// What the analysis window's suites share: stack files in a folder of their
// own, a window opened on one as the main window opens it, and dialogs
// answered one after the other.

#include "imagewindow.h"
#include "modalanswerer.h"
#include "stackfilewriter.h"
#include "stackneighborwin.h"
#include "statwindow.h"
#include "veloriastack.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

struct WindowCloser {
    void operator()(ImageWindow *window) const
    {
        // The two windows outlive the analysis window in the program; a test
        // closes them itself.
        delete window->statWindow;
        delete window->neighborWindow;
        delete window;
    }
};
using WindowPtr = std::unique_ptr<ImageWindow, WindowCloser>;

class StackFolder {
public:
    QString write(const StackFileContents &contents, const QString &name = QStringLiteral("stack"))
    {
        const QString path = dir.filePath(name);
        if (!writeStackFileTo(path, contents))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// As "Analyze" does it: path and name into the stack widget, the pixel size
// into the window, then loadTemp().
inline WindowPtr openWindow(const QString &path,
    const QString &stackName = QStringLiteral("R1234 1 2"), float pixRes = 0.5f)
{
    WindowPtr window(new ImageWindow(nullptr, nullptr, false, {}));
    window->veloriaStack->tempFile = path;
    window->veloriaStack->stackName = stackName;
    window->pixResX = pixRes;
    window->pixResY = pixRes;
    window->loadTemp();
    return window;
}

// Presses "Load Stack" and waits for the timed load to report the stack.
inline bool loadStack(ImageWindow *window)
{
    QSignalSpy loaded(window, &ImageWindow::infoFromStack);
    QTest::mouseClick(window->loadButton, Qt::LeftButton);
    return loaded.wait(10000) || loaded.count() == 1;
}

inline QImage decoded(const QByteArray &jpeg)
{
    return QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
}

// Answers the modal dialogs that come up one after the other, each with its
// own action, and keeps what the user saw of each.
class DialogSequence {
public:
    explicit DialogSequence(std::deque<ModalAnswerer::Action> actions) : pending(std::move(actions))
    {
        armNext();
    }
    QList<SeenDialog> seen() const
    {
        QList<SeenDialog> result;
        for (const auto &answerer : answerers)
            if (answerer->answered())
                result << answerer->seen();
        return result;
    }

    static ModalAnswerer::Action press(const QString &button)
    {
        return [button](QWidget *dialog) { ModalAnswerer::pressButton(dialog, button); };
    }
    static ModalAnswerer::Action chooseFile(const QString &path)
    {
        return [path](QWidget *dialog) {
            auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
            if (!fileDialog) {
                qobject_cast<QDialog *>(dialog)->reject();
                return;
            }
            if (path.isNull()) {
                fileDialog->reject();
                return;
            }
            fileDialog->selectFile(path);
            // selectFile() leaves the file-name box alone while the box has
            // the focus, which it takes when the dialog is activated; so the
            // name is typed in as well, or the answer would depend on
            // whether the activation came first.
            if (auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            QMetaObject::invokeMethod(fileDialog, "accept");
        };
    }

private:
    void armNext()
    {
        if (pending.empty())
            return;
        ModalAnswerer::Action action = std::move(pending.front());
        pending.pop_front();
        answerers.push_back(std::make_unique<ModalAnswerer>([this, action](QWidget *dialog) {
            action(dialog);
            armNext();
        }));
    }

    std::deque<ModalAnswerer::Action> pending;
    std::vector<std::unique_ptr<ModalAnswerer>> answerers;
};
