#pragma once

#include <QByteArray>
#include <QStringList>

namespace RunningProcesses {

//! The processes whose environment holds the entry \a entry ("NAME=value"),
//! each as its number and command line: whatever a test started with a home
//! of its own, and everything those started in turn.
QStringList withEnvironmentEntry(const QByteArray &entry);

//! The processes whose command line contains \a text, in the same form.
QStringList withCommandLineContaining(const QByteArray &text);

} // namespace RunningProcesses
