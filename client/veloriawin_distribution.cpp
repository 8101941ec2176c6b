// Showing where the stacks of a job lie on the whole-slide preview.

#include "veloriawin.h"

#include "veloriahrp.h"

void VeloriaWin::showDistribution(int x)
{
    if (x == Qt::Checked) {
        hiresPreview->getGoodStack(listMode, selectedJob);
    } else if (x == Qt::Unchecked) {
        // A fresh image replaces the one the dots were burnt into.
        hiresPreview->slideChange(currentSlide);
    }
}
