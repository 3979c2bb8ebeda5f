#pragma once
// The open and save interface of multi-channel evaluations, installed by
// the multi-channel document. It opens evaluation and backup files (and
// finds the channels' image files again), offers the images of a data-set
// file (one file holding several images) as channels, composes channel sets
// from single-image files, and refuses evaluations of other documents.

#include "image/display/multi_gray_scale_image.h"
#include "image/output/files/image_open_save_interface.h"
#include "platform/sv/color.h"

#include <cstdint>
#include <vector>

class XData;

namespace SV {
class Window;
}

class MultiImageOpenSaveInterface : public ImageOpenSaveInterface
{
public:
    // What a chosen file is.
    enum FILE_KIND
    {
        FILE_EVALUATION,
        FILE_BACKUP,
        FILE_SINGLE_IMAGE,
        FILE_DATA_SET,
    };
    using Access = SmartLoadableFromLibrary<ImageFileAccess>;
    using Accesses = std::vector<Access>;

    explicit MultiImageOpenSaveInterface(const DynamicLibrary& library);
    ~MultiImageOpenSaveInterface() override;

    // Opens every chosen file: evaluations on their own, data sets through
    // their dialog, single images together in one composition; false.
    bool Open() override;
    // A multi-channel evaluation has no single image to save; false.
    bool SaveAs(XData& data) override;
    XERROR LoadEvaluation(XData* data, const SV::String& file, unsigned short studyId,
                          unsigned flags) override;
    XERROR Load(const SV::String& file, const SV::String& filter, unsigned short access,
                unsigned short studyId, unsigned flags) override;

    // The channel images of a loaded evaluation read again from the files
    // its parameters name.
    XERROR ReopenChannels(XData& data);
    // The data-set dialog for an open access, then the new evaluation.
    XERROR OpenDataSet(Access& access);
    // The composition dialog for open single-image accesses, then the new
    // evaluation; 0 for none.
    XERROR ComposeDataSet(const Accesses& accesses);
    // A new evaluation of the chosen channels: one access for all (a data
    // set, parameters at their image index) or one per parameter.
    XERROR CreateEvaluation(const Accesses& accesses,
                            const MultiGrayScaleImage::ChannelParameterCollection& parameters,
                            bool dataSet);

    // The kind of a file, the single and data-set kinds decided by the
    // open access's image count.
    static FILE_KIND KindOf(const SV::String& file, const SV::String& filter,
                            const ImageFileAccess* access);

    // The ten named channel colours (16-bit components).
    static const std::vector<std::pair<SV::String, SV::Color>>& ChannelColors();
    // The default colour of the n-th proposed channel.
    static SV::Color DefaultColor(size_t n);
    // The colour of a wavelength in nm (only above 0).
    static SV::Color WavelengthColor(double nm);
    // The evaluation's kind refused with the message for another master.
    static SV::String OtherMasterMessage(short masterId);

    // "Add Image File": a file of the document's open filters or any file;
    // empty when cancelled.
    static SV::String DlgBrowseImage(SV::Window* parent, SV::String& filter);
};
