#pragma once
// The undoable attribute and information commands of an image
// evaluation (the grey image of its part 10): the data interpretation of the image and the length
// unit (ImageAttributesCommand with DlgAttributes and its warning DlgAttrWarn), and the evaluation
// description edited in the file information (FileInfoCommand with DlgInformation). In an
// evaluation with an active audit trail the attribute changes are recorded with their texts.

#include "framework/data/x_command.h"
#include "image/output/info/attr_warn_dialog.h"
#include "image/output/info/info_panel.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class AuditTrailInfo;
class GrayScaleData;
class GrayScaleImage;
class XAppExtension;
class XDocument;

namespace SV {
class CancelButton;
class FixedText;
class GroupBox;
class ListBox;
class OKButton;
class TabControl;
} // namespace SV

// One page of the file information: a property list with its comment.
class ImageInfoPanel : public InfoPanel
{
public:
    using InfoPanel::InfoPanel;
};

// How to measure dark signals on a mostly bright image: bands or spots
// darker than their background give negative Intensity-Bkg values while
// the levels are read as they are. The hint names the image attributes'
// entry that reads them inverted. Empty when less than a third of the
// image's range lies above its median (not mostly bright), when its levels
// are read inverted already (the median then lies low), or when its format
// offers no inverted reading.
SV::String DarkSignalHint(const GrayScaleImage& image);

// Why an auto contour clicked on a dark spot follows the background (it
// encloses what is at least as bright as the clicked pixel) and how to
// outline dark spots: the image attributes' entry that reads the levels
// inverted, or, when the format offers none, drawn regions. For a caller
// that found the clicked pixel darker than its surroundings.
SV::String DarkSpotContourHint(const GrayScaleData& image);

class ImageAttributesCommand : public XCommand
{
public:
    ImageAttributesCommand(XData& data, XAppExtension* extension);
    ImageAttributesCommand(const ImageAttributesCommand& other) = default;
    ~ImageAttributesCommand() override;
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new ImageAttributesCommand(*this); }

private:
    void Apply(short interpretation, short unit);

    short m_oldInterpretation = -1;
    short m_newInterpretation = -1;
    short m_oldUnit = 0;
    short m_newUnit = 0;
    XDocument* m_document;
};

class FileInfoCommand : public XCommand
{
public:
    FileInfoCommand(XData& data, XAppExtension* extension);
    FileInfoCommand(const FileInfoCommand& other) = default;
    ~FileInfoCommand() override;
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new FileInfoCommand(*this); }

private:
    SV::String m_oldDescription;
    SV::String m_newDescription;
    XDocument* m_document;
};

class DlgAttributes : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 259;

    explicit DlgAttributes(SV::Window* parent);
    ~DlgAttributes() override;

    void Fill(XData& data);
    void Apply(XData& data) const;
    short GetSelectedInterpretation() const;
    // The list name of an interpretation (the fixed-format names for 0 and
    // 1 when the format fixes the interpretation).
    SV::String InterpretationName(short interpretation) const;
    // Checks the change (audit trail, warning) before the dialog closes.
    long OK() override;

    SV::ListBox* GetInterpretationList() const { return m_interpretations.get(); }
    SV::ListBox* GetUnitList() const { return m_units.get(); }
    SV::FixedText* GetDescriptionText() const { return m_description.get(); }

private:
    int32_t SelectHdl(SV::ListBox* list);
    void ShowDescription();

    XData* m_data = nullptr;
    short m_interpretation = -1;
    SV::String m_unitName;
    bool m_fixed = false;
    std::array<SV::String, 6> m_descriptions;
    std::unique_ptr<SV::GroupBox> m_interpretationGroup;
    std::unique_ptr<SV::ListBox> m_interpretations;
    std::unique_ptr<SV::FixedText> m_description;
    std::unique_ptr<SV::GroupBox> m_unitGroup;
    std::unique_ptr<SV::ListBox> m_units;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
    std::unique_ptr<DlgAttrWarn> m_warn;
};

class DlgInformation : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 260;
    // Tab page ids: the panel windows of the resource.
    enum : uint16_t
    {
        PAGE_EVALUATION = 1,
        PAGE_IMAGE = 2,
        PAGE_EXPOSURE = 3,
        PAGE_AUDIT_TRAIL = 4,
        PAGE_CFR = 5,
    };

    explicit DlgInformation(SV::Window* parent);
    ~DlgInformation() override;

    void Fill(const XData& data);
    // The edited description into the evaluation when the Evaluation page
    // has been shown (whatever tab is selected at OK).
    void ApplyDescription(XData& data) const;

    SV::TabControl* GetTabControl() const { return m_tabs.get(); }
    ImageInfoPanel* GetPanel(uint16_t page) const;
    bool WasEvaluationShown() const { return m_evaluationShown; }
    // Shows the page of a tab as a click on it does.
    void ShowPage(uint16_t page);

private:
    int32_t ActivatePageHdl(SV::TabControl* tabs);

    std::unique_ptr<SV::TabControl> m_tabs;
    std::array<std::unique_ptr<ImageInfoPanel>, 5> m_panels;
    std::unique_ptr<SV::OKButton> m_ok;
    uint16_t m_shownPage = 0;
    uint16_t m_firstPage = 0;
    bool m_evaluationShown = false;
    SV::String m_shownDescription;
};
