#pragma once
// The pieces of the raw export of a grey image that every image module
// shares: the automatic level range, the target's format information for
// the settings, and the converter the settings choose.

#include "framework/extension/smart_loadable.h"
#include "image/output/print/image_print_parameter.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class GrayScaleImage;
class ImageDataConverter;
class ImageFileAccess;
class ImageFormatInfo;

namespace RawExportUtil {

// A conversion code that the export knows (0 to 7 and 9), else 0.
short EffectiveConversion(short conversion);
// The lowest and the highest level that occur in the image (0, 0 for an
// empty histogram).
void AutomaticRange(const GrayScaleImage& image, int32_t& lower, int32_t& upper);
// The target's format information for the settings (the target already
// shares the source's file information): never signed, verified only for an unconverted copy in a
// compatible format, bits and unit of the conversion, the image's size in
// the view's orientation.
ImageFormatInfo TargetFormatInfo(const GrayScaleImage& image, const ImageFileAccess& target,
                                 const ImageExportParameter& parameter);
// The converter of the settings for a target of that format (owned by the
// caller), or null when the lines go as they are.
ImageDataConverter* ChooseConverter(const GrayScaleImage& image, const ImageFormatInfo& target,
                                    const ImageExportParameter& parameter);

// The text behind the last point of a file name (not of a folder).
SV::String ExtensionOf(const SV::String& file);
// The name of the file the target writes (empty without a target).
SV::String ActiveName(const SmartLoadableFromLibrary<ImageFileAccess>& target);
// Ends a write that failed: the new file goes, the file that was there
// before stays.
void Discard(SmartLoadableFromLibrary<ImageFileAccess>& target);

} // namespace RawExportUtil
