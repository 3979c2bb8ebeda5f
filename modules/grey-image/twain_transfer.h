#pragma once
// What the main program hands to the image document while it acquires an
// image: the acquisition records of the data source manager (image
// description, memory strip, source identity) and the summary the main
// program builds after a transfer (command 18).

#include "platform/twain/twain.h"
#include "platform/twain/twain_image.h"

using TwainImageSummary = TwainImageInfo;
