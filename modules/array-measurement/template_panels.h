#pragma once
// The panels of the measurement road from the array's layout to its values:
// - PanelMeaTemplate: the grid's name, "Fixed Templates" (the stored
//   templates in place of the panels below), "Import Nametable" and the
//   one-click "Alignment & Calculation".
// - PanelSelectTemplate: the list of stored templates; choosing one lays
//   it over the image with the template editor.
// - PanelEditTemplate with SubPanelTemplate: offset, resolutions and spot
//   diameter of the placement while the template editor runs (the
//   definition control shows it too).
// - PanelMeaCalculate: "Final Calculation" of every missing spot value.
//
// Decisions kept in this file:
// - A template list entry with a file and no identifier (an imported
//   template file) is placed by reading that file's array, as the import
//   of a template file does.
// - A field the user has not edited since the placement was shown is not
//   read back from its rounded display: a missing image or template
//   resolution stays missing (shown as an empty field, not as the field's
//   minimum), a resolution that is not a whole tenth of a micrometre keeps
//   its value, and a template whose spots have no common diameter keeps
//   their diameters, so that typing an offset only moves the template.

#include "modules/array-measurement/arr_ctl_panel.h"
#include "platform/sv/control.h"
#include "platform/sv/field.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class GridDocData;
class GridTemplateList;
class TemplatePositionInfo;
class XData;
class XLength;

namespace SV {
class FixedText;
class ListBox;
class PushButton;
class ToolBox;
} // namespace SV

class PanelMeaTemplate : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 280;
    enum : uint16_t
    {
        TOOL_FIXED_TEMPLATES = 1270,
        TOOL_IMPORT_NAMETABLE = 1256,
    };

    // The grid's name in a sunken frame, '_' shown as blanks, broken
    // between words; room for three lines.
    class TextControl : public SV::Control
    {
    public:
        TextControl(SV::Window* parent, const SV::ResId& resId);
        ~TextControl() override;
        void Paint(const SV::T_RECTANGLE<short>& rect) override;
        // The text drawn: the name with blanks for '_', cut with "..." where
        // its lines would run past the frame.
        SV::String ShownText() const;
    };

    explicit PanelMeaTemplate(XControl& control);
    ~PanelMeaTemplate() override;

    void UpdatePanel() override;

    int32_t ToolHdl(SV::ToolBox* box);
    int32_t AlignCalcHdl(SV::PushButton* button);

    TextControl* GetNameText() const { return m_name; }
    XToolBox* GetTools() const { return m_tools; }
    SV::PushButton* GetAlignCalcButton() const { return m_alignCalc; }

private:
    SV::FixedText* m_title = nullptr;
    TextControl* m_name = nullptr;
    XToolBox* m_tools = nullptr;
    SV::PushButton* m_alignCalc = nullptr;
};

// "Alignment & Calculation": the alignment of the study with every spot
// aligned, then the calculation of every missing value; false without the
// evaluation's array data.
bool RunAlignmentAndCalculation(XData& data);

class PanelSelectTemplate : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 283;

    explicit PanelSelectTemplate(XControl& control);
    ~PanelSelectTemplate() override;

    // The list of stored templates read and shown for the evaluation; a
    // list already shown stays as it is. False when the template table
    // cannot be read (shown with its path).
    bool Open(XData* data);
    // The selected template laid over the evaluation's image with the
    // template editor; false when nothing could be placed.
    bool StartPlacement();

    // The panel is no item of the control window and keeps the evaluation
    // it was opened for.
    void ActivateData(XData* data) override;
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    int32_t OKHdl(SV::PushButton* button);
    int32_t CancelHdl(SV::PushButton* button);
    int32_t DoubleClickHdl(SV::ListBox* list);

    SV::ListBox* GetList() const { return m_list; }
    SV::PushButton* GetOKButton() const { return m_ok; }
    SV::PushButton* GetCancelButton() const { return m_cancel; }
    XData* GetOpenedData() const { return m_opened; }

private:
    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_list = nullptr;
    SV::PushButton* m_ok = nullptr;
    SV::PushButton* m_cancel = nullptr;
    std::unique_ptr<GridTemplateList> m_templates;
    XData* m_opened = nullptr;
};

class PanelMeaCalculate : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 287;

    explicit PanelMeaCalculate(XControl& control);
    ~PanelMeaCalculate() override;

    void UpdatePanel() override;
    int32_t CalculateHdl(SV::PushButton* button);
    SV::PushButton* GetButton() const { return m_button; }

private:
    SV::PushButton* m_button = nullptr;
};

class SubPanelTemplate : public MenuCtlSubWindow, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 404;
    enum : uint16_t
    {
        FIELD_X_OFFSET = 1,
        FIELD_Y_OFFSET = 2,
        FIELD_IMAGE_RES = 3,
        FIELD_ARRAY_RES = 4,
        FIELD_DIAMETER = 5,
    };

    // A numeric field that knows whether the user changed it (typed or
    // spun) since the program last showed a value.
    class TemplateField : public SV::NumericField
    {
    public:
        TemplateField(SV::Window* parent, const SV::ResId& resId);
        ~TemplateField() override;
        void Up() override;
        void Down() override;
        bool IsUserEdited() const { return IsModified() || m_spun; }
        void ClearUserEdited();

    private:
        bool m_spun = false;
    };
    // A resolution in tenths of a micrometre.
    class ResolutionCtl : public TemplateField
    {
    public:
        ResolutionCtl(SV::Window* parent, const SV::ResId& resId);
        ~ResolutionCtl() override;
        void LoseFocus() override;
    };

    // The change handler is called with the new TemplatePositionInfo built
    // from the fields whenever the user changes one.
    SubPanelTemplate(SV::Window* parent, XControl& control, const SV::Link& change);
    ~SubPanelTemplate() override;

    // The placement shown (a copy kept); null disables the sub-panel.
    void SetPositionInfo(const TemplatePositionInfo* info);
    // A new placement from the fields (see above).
    std::unique_ptr<TemplatePositionInfo> GetPositionInfo() const;
    const std::shared_ptr<TemplatePositionInfo>& GetShownInfo() const { return m_info; }

    // The sub-panel and its fields on or off.
    void EnableSub(bool on);
    int32_t FieldHdl(void* field);

    TemplateField* GetField(uint16_t id) const;
    SV::FixedText* GetUnitText(uint16_t id) const;

private:
    // The unit the offsets and the diameter are shown in.
    XLength DisplayLength(bool vertical) const;
    bool IsTyping(const TemplateField* field) const
    {
        return m_typing && static_cast<const SV::Edit*>(field) == m_typing;
    }

    PanelControls m_controls{this};
    TemplateField* m_fields[5] = {};
    SV::FixedText* m_units[5] = {};
    std::shared_ptr<TemplatePositionInfo> m_info;
    SV::Link m_change;
    // The field the user changes while its change is shown again.
    SV::Edit* m_typing = nullptr;
    // Set while the program writes the fields.
    bool m_updating = false;
};

class PanelEditTemplate : public PanelEdit
{
public:
    explicit PanelEditTemplate(XControl& control);
    ~PanelEditTemplate() override;

    // Shown with the template editor's placement for the template editor,
    // hidden (the editor forgotten) for any other.
    void EditorChanged(XEditor* editor) override;
    void RefreshFromEditor() override;
    // The resolution fields' range: 1.0 to 1000.0 µm.
    void ActivateData(XData* data) override;
    // Neither the buttons nor the fields become items of the control window.
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    // A changed placement to the editor (dropped without one).
    int32_t ChangeHdl(TemplatePositionInfo* info);
    SubPanelTemplate* GetSubPanel() const { return m_sub; }

private:
    SubPanelTemplate* m_sub = nullptr;
};
