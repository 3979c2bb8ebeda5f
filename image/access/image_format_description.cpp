/*
 * Gives a new description an empty record of its own.
 */
#include "image/access/image_format_description.h"

ImageFormatDescription::ImageFormatDescription() : d(std::make_shared<Data>()) {}
