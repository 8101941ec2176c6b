#pragma once

/*!
    A stage position as the main window and the slide previews pass it
    around: x across the slide's width, y across its height, both in stage
    units; z is carried along for the depth and stays 0 in the previews.
*/
struct CoordinateTriple {
    CoordinateTriple() = default;

    float x = 0;
    float y = 0;
    float z = 0;
};
