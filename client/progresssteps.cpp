#include "progresssteps.h"

#include <QProgressBar>
#include <QVariant>

namespace {

// The range of a bar of 0 steps is 0..1, so the real count is kept beside it.
const char *const stepsProperty = "zelvaTotalSteps";

} // namespace

void setTotalSteps(QProgressBar *bar, int steps)
{
    bar->setProperty(stepsProperty, steps);
    bar->setRange(0, steps > 0 ? steps : 1);
    if (steps <= 0)
        bar->reset();
}

int totalSteps(const QProgressBar *bar)
{
    const QVariant steps = bar->property(stepsProperty);
    return steps.isValid() ? steps.toInt() : bar->maximum();
}

void setProgress(QProgressBar *bar, int value)
{
    if (totalSteps(bar) <= 0 || value < 0)
        return;
    bar->setValue(value);
}
