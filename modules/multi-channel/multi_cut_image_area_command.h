#pragma once
// Cutting a rectangle of a multi-channel image into a new multi-channel
// evaluation: each channel's part of the rectangle is written, pixel for
// pixel, to a new image file of the channel's format in the temporary
// folder and opened as a channel of the new evaluation, where the channels
// keep their places relative to each other and to the rectangle. Colours,
// descriptions, excitation, emission and display settings come along. No
// undo: the new evaluation is the result.

#include "base/persist/xerror.h"
#include "framework/data/x_command.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <vector>

class MultiGrayScaleImageDocData;

class CutImageAreaCommand : public XCommand
{
public:
    CutImageAreaCommand(XData& data, MultiGrayScaleImageDocData* part,
                        const SV::T_RECTANGLE<int32_t>& rect);
    CutImageAreaCommand(const CutImageAreaCommand& other) = default;
    ~CutImageAreaCommand() override;
    XCommand* clone() const override { return new CutImageAreaCommand(*this); }
    // False (with a message) when nothing could be cut; the new evaluation
    // then does not exist.
    bool DoAction() override;

    // The evaluation made by the last DoAction (owned by the application).
    XData* GetCreated() const { return m_created; }
    // The image files written for its channels.
    const std::vector<SV::String>& GetFiles() const { return m_files; }

private:
    XERROR Cut(XData& target);

    MultiGrayScaleImageDocData* m_part;
    SV::T_RECTANGLE<int32_t> m_rect;
    XData* m_created = nullptr;
    std::vector<SV::String> m_files;
};
