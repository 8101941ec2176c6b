// Saving the processed images, without marks or box, as JPEG files.
#include "veloriastack.h"

#include "stacksaver.h"

bool VeloriaStack::saveImage()
{
    // With no image shown the dialog still opens; the write of a null image fails.
    return StackSaver::saveImage(this, hasCurrentImage() ? images[currentIndex] : QImage());
}

void VeloriaStack::saveStack()
{
    StackSaver::saveStack(this, stackName, images);
}
