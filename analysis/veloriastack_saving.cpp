// Saving the processed images as JPEG files.
#include "veloriastack.h"

bool VeloriaStack::saveImage()
{
    return false;
}

void VeloriaStack::saveStack() { }
