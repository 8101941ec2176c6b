/*
 * Reports whether the preview's image transfer and both fiducial transfers of a VeloriaHRP are no
 * longer busy.
 */
#include "slidepreviewtest.h"

#include "myhttp.h"
#include "veloriahrp.h"

namespace SlidePreviewTest {

bool slideIsIdle(VeloriaHRP &hrp)
{
    return !hrp.jpeg.http->busy() && !hrp.newFidHttp.busy() && !hrp.oldFidHttp.busy();
}

} // namespace SlidePreviewTest
