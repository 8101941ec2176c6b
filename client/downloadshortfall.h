#pragma once

#include <QString>

// The stacks of one download run that were asked for and not stored, so that
// the run's end tells the user rather than "Job done.".
struct DownloadShortfall {
    int asked = 0;
    int missed = 0;
    QString firstName;
    QString firstReason;

    //! \a count more stacks not stored; the reason of the first one is kept.
    void miss(const QString &name, const QString &reason, int count = 1);

    //! "2 of 15 stacks not stored."
    QString countText() const;
    //! "Job done." when every stack was stored; otherwise how many were not and why the first.
    QString endText() const;
};
