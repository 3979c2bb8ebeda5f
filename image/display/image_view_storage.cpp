/*
 * Sets up one tag list for both directions: access picks the write or the read registration, then
 * the three view values are filled from the image and their addresses given to the list.
 */
#include "image/display/image_view_storage.h"

#include "base/persist/load_list.h"
#include "base/x_unit.h"
#include "image/display/gray_scale_image.h"

void ImageViewStorage::Registrate(XLoadList& list, short access, GrayScaleImage& image,
                                  short& orientation, ResUnit& resolution, short& interpretation)
{
    if (access == 1) {
        image.GetDisplayData().RegistrateWrite340(&list, access);
    } else {
        image.GetDisplayData().RegistrateRead340(&list, access);
        if (access == 0 || access == 3)
            list.RegistrateNotify(XLoadList::RegisterLink([&image](XLoadList* l, short, void*) {
                // The callback holds the image by reference, so the image has to outlive the
                // list's notifications.
                image.GetDisplayData().RefuseWithoutCurve(*l);
            }));
    }
    orientation = image.GetRotOp();
    list.Registrate(11, &orientation);
    resolution = image.GetViewResolution();
    list.Registrate(16, &resolution);
    if (access == 1 || access == 2)
        interpretation = image.GetDataInterpretation();
    else
        interpretation = -1;
    list.Registrate(13, &interpretation);
}
