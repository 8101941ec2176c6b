#pragma once

#include <QString>

/*!
    Makes a reply that the main window drops for an unknown task fail the
    test: a sender with a mistyped task name would otherwise pass unseen.
    The stand-in service arms it, since every reply a test gets comes from one.
*/
namespace UnknownTaskGuard {

/*!
    From now on, every test row (function or data row) fails when the
    window reports a reply with an unknown task. Idempotent; needs the
    application object.
*/
void arm();

/*!
    The window's report of a reply with \a task dropped, as it must appear in
    the current row; the row then fails if it does not come, and not if it does.
*/
void expectReport(const QString &task);

} // namespace UnknownTaskGuard
