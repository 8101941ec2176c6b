#pragma once

class QProgressBar;

// Progress bars driven by a count of steps, as the transfers and the download
// run report them. A bar of 0 steps is empty and idle (a 0..0 range would be
// Qt's busy animation); its progress stays at 0.

void setTotalSteps(QProgressBar *bar, int steps);
int totalSteps(const QProgressBar *bar);

// Values outside 0..totalSteps leave the bar as it is.
void setProgress(QProgressBar *bar, int value);
