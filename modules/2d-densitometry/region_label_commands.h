#pragma once
// The label commands: how region labels are drawn on the image (no label,
// number, name or a free choice of report columns), the free label format,
// the label font, and the moving of one region's label. The first three
// can be undone; none writes to the audit trail.

#include "graphtable/core/region_label_format.h"
#include "modules/2d-densitometry/region_commands.h"
#include "platform/sv/font.h"

class SetRegionLabelModeCommand : public RegionListCommand
{
public:
    // 0 none, 1 number, 2 name, 3 free choice.
    SetRegionLabelModeCommand(XData& data, RegionTableHost* table, int16_t mode);
    XCommand* clone() const override { return new SetRegionLabelModeCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Apply(m_old); }
    bool Redo() override { return Apply(m_mode); }

private:
    bool Apply(int16_t mode);

    int16_t m_mode;
    int16_t m_old = 0;
};

class ConfigureRegionLabelCommand : public RegionListCommand
{
public:
    ConfigureRegionLabelCommand(XData& data, RegionTableHost* table, SV::Window* parent);
    XCommand* clone() const override { return new ConfigureRegionLabelCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Swap(); }
    bool Redo() override { return Swap(); }

private:
    // The list's free format and the command's change places; mode 3.
    bool Swap();

    SV::Window* m_parent;
    RegionLabelFormat m_format;
};

class PromptRegionLabelFontCommand : public RegionListCommand
{
public:
    // fontFlag: handed to the font dialog (the image's overlay flag).
    PromptRegionLabelFontCommand(XData& data, RegionTableHost* table, SV::Window* parent,
                                 bool fontFlag = false);
    XCommand* clone() const override { return new PromptRegionLabelFontCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Apply(m_oldFont); }
    bool Redo() override { return Apply(m_newFont); }

private:
    bool Apply(const SV::Font& font);

    SV::Window* m_parent;
    bool m_fontFlag;
    SV::Font m_oldFont;
    SV::Font m_newFont;
};

class MoveLabelCommand : public RegionListCommand
{
public:
    using RegionListCommand::RegionListCommand;
    XCommand* clone() const override { return new MoveLabelCommand(*this); }
    bool DoAction() override;
};
