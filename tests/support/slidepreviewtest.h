#pragma once

class VeloriaHRP;

// What tests of the whole-slide preview share.
namespace SlidePreviewTest {

/*!
    True when the preview's image and both fiducials transfers are over. The
    plain fiducials file is asked for inside the end of the scope file's
    transfer, so all three are idle only when the chain is over.
*/
bool slideIsIdle(VeloriaHRP &hrp);

} // namespace SlidePreviewTest
