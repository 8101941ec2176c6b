#pragma once

#include <QString>

// Writes a data folder for the stand-in service into dir (created when
// missing): counting jobs and library cases with their stack lists, scopes
// and bad stack lists, slide images, fiducials and stack files. The same
// seed always gives the same folder. False, with *error set, when a file
// could not be written.
bool writeSampleData(const QString &dir, quint32 seed, QString *error);
