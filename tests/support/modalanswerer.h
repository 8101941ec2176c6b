#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Plays the user in front of a modal dialog. Arm it before the call that opens
// the dialog; once the dialog is the active modal widget, the answerer records
// what the user sees (caption, text, buttons) and then acts on it, for example
// by pressing one of its buttons.
struct SeenDialog {
    bool seen = false;
    QString className; // e.g. "QMessageBox", "QFileDialog"
    QString objectName; // e.g. "file dialog"
    QString caption;
    QString text; // a message box's text
    QStringList buttons; // a message box's button texts, in their order
    QString defaultButton; // a message box's default button text
    bool hasEscapeButton = false;
};

class ModalAnswerer {
public:
    using Action = std::function<void(QWidget *dialog)>;

    // Watches for the next modal dialog for up to timeoutMs and runs action on it.
    explicit ModalAnswerer(Action action, int timeoutMs = 10000);
    ~ModalAnswerer();

    // Answers presses the button whose text is buttonText (message boxes and
    // dialogs with push buttons).
    static ModalAnswerer *pressing(const QString &buttonText, int timeoutMs = 10000);
    // Accepts a file dialog with the given path selected (a folder dialog
    // opened on it), or rejects it when path is null.
    static ModalAnswerer *choosingFile(const QString &path, int timeoutMs = 10000);

    const SeenDialog &seen() const { return m_seen; }
    bool answered() const { return m_seen.seen; }

    // Presses the button with this text inside dialog; false if there is none.
    static bool pressButton(QWidget *dialog, const QString &buttonText);

private:
    void poll();

    Action m_action;
    SeenDialog m_seen;
    int m_remainingPolls;
    QTimer m_timer; // polls while armed; goes with the answerer
};
