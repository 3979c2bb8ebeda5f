#pragma once
// What the main program hands to the image document while it acquires an
// image: the acquisition records of the data source manager (image
// description, memory strip, source identity) and the summary the main
// program builds after a transfer.

#include "platform/sv/sv_string.h"
#include "platform/twain/twain.h"

// The summary of one transfer (command 18 to the image document).
struct TwainImageSummary
{
    SV::String manufacturer;
    SV::String productName;
    short units = 0; // 0 inches, 1 centimetres, 2 picas, 3 points, others
    short unused = 0;
    short pixelType = 0;    // 1 grey, 2 RGB
    short pixelFlavour = 0; // 1: a pixel value of 0 is white
    double xResolution = 0.0;
    double yResolution = 0.0;
};
