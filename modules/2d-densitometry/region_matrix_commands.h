#pragma once
// The matrix commands: the selected regions repeated in a grid of lines
// and columns over the image, numbered as they are added, each line or
// column of copies in a group of its own when asked. The prompt asks for
// the grid in the matrix dialog. Neither has undo. A matrix that would
// take the table beyond its 32,767 regions is refused as a whole.

#include "modules/2d-densitometry/region_commands.h"
#include "overlay/core/annotation_parameter.h"

#include <memory>
#include <vector>

class XOverlayData;

// The grid the region table keeps while the module is loaded; each prompt
// starts from it and stores the accepted grid back.
OverlayMatrixParameter& RegionMatrixParameter();

class CreateRegionMatrixCommand : public RegionListCommand
{
public:
    CreateRegionMatrixCommand(XData& data, RegionTableHost* table,
                              std::vector<std::shared_ptr<XOverlayData>> templates,
                              const OverlayMatrixParameter& grid);
    XCommand* clone() const override { return new CreateRegionMatrixCommand(*this); }
    bool DoAction() override;
    // Copies the grid would add to the templates.
    size_t CopyCount() const;

private:
    void MakeMatrix();

    std::vector<std::shared_ptr<XOverlayData>> m_templates;
    OverlayMatrixParameter m_grid;
};

class PromptRegionMatrixCommand : public RegionListCommand
{
public:
    // Null without an image or a selected region.
    static PromptRegionMatrixCommand* Create(XData& data, RegionTableHost* table);
    PromptRegionMatrixCommand(XData& data, RegionTableHost* table,
                              OverlayMatrixParameter* parameter)
        : RegionListCommand(data, table), m_parameter(parameter)
    {
    }
    XCommand* clone() const override { return new PromptRegionMatrixCommand(*this); }
    bool DoAction() override;

private:
    bool Prompt(const std::vector<std::shared_ptr<XOverlayData>>& regions);

    OverlayMatrixParameter* m_parameter;
};
