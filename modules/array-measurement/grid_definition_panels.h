#pragma once
// The grid definition panels of the array definition control:
// - PanelDefinition: starts the editors of the three grid levels (fields,
//   blocks, spots), the label dialog and the name-table import; the easy
//   control's panel offers the spot level ("Spot Diamter") and the labels
//   only.
// - PanelEditFields, PanelEditSpotting: the edit panels shown while the
//   frame or lattice editor, or the spotting editor, runs. Each holds a
//   sub-panel (SubPanelFields, SubPanelSpotting) that shows the editor's
//   matrix description (rows, columns, spacing or spot diameter, stored
//   pattern) and hands every change back to the editor.
//
// Decisions kept in this file:
// - The spot diameter typed in the spotting sub-panel sets the spot and
//   the maximum diameter alike.
// - The image the sub-panels adapt to is the evaluation's master image.
// - The editors' descriptions are taken only from the frame, lattice and
//   spotting editors of the array display (checked by class, not by id).

#include "array/grid/field_matrix_info.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/x_unit.h"
#include "framework/panels/panel_controls.h"
#include "modules/array-measurement/arr_ctl_panel.h"
#include "overlay/core/overlay_event.h"

#include <cstdint>
#include <memory>

class LabelCtl;
class NumericField2;
class OutputView;
class XToolBox;

class PanelDefinition : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 270;
    static constexpr uint16_t RID_EASY = 271;
    enum : uint16_t
    {
        TOOL_FIELDS = 1251,
        TOOL_BLOCKS = 1252,
        TOOL_SPOTS = 1253,
        TOOL_LABEL = 1255,
        TOOL_NAMETABLE = 1256,
    };
    // The filter id of the name-table import.
    static constexpr uint16_t IMPORT_NAMETABLE = 1256;

    // The link receives the events of the editors the panel starts.
    PanelDefinition(XControl& control, uint16_t resource, const EventLink& link);
    ~PanelDefinition() override;

    void UpdatePanel() override;
    void EditorChanged(XEditor* editor) override;
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    XToolBox* GetTools() const { return m_tools; }
    int32_t ToolHdl(SV::ToolBox* box);

private:
    // The level items pressed for the editor of that id (0: none).
    void CheckLevels(uint16_t editorId);

    EventLink m_link;
    SV::FixedText* m_title = nullptr;
    XToolBox* m_tools = nullptr;
};

// What the two sub-panels share: the list of stored patterns ("<no
// pattern>" first), the pattern tool, rows and columns, the resolution of
// the image and the owner's change handler (called with the sub-panel).
class GridSubPanel : public MenuCtlSubWindow, public SV::LinkHdl
{
public:
    static constexpr const char* NO_PATTERN = "<no pattern>";
    enum : uint16_t
    {
        FIELD_ROWS = 1,
        FIELD_COLS = 2,
        FIELD_SIZE = 3,
        FIELD_Y_SPACING = 4,
        UNIT_SIZE = 32,
        UNIT_Y_SPACING = 42,
        LABEL_FIELDS = 5,
        LABEL_SPOTTING = 4,
    };

    ~GridSubPanel() override;

    SV::ListBox* GetPatternList() const { return m_list; }
    XToolBox* GetTools() const { return m_tools; }
    NumericField2* GetRowsField() const { return m_rows; }
    NumericField2* GetColsField() const { return m_cols; }
    // The numeration of the matrix shown.
    LabelCtl* GetLabelCtl() const { return m_label; }
    const XLength& GetResolution() const { return m_length; }
    // The sub-panel and its controls on or off.
    void EnableSub(bool on);

    int32_t FieldHdl(void* field);
    int32_t LabelHdl(LabelCtl* label);

protected:
    // The window resource with the controls in resource order: the list,
    // the tool box, rows, columns (the deriving panel adds the rest and
    // ends the record).
    GridSubPanel(SV::Window* parent, XControl& control, uint16_t resource, const SV::Link& change,
                 const SV::Link& tool);

    // The image's resolution and pixel size, width and height swapped for
    // a turned image; false without an image.
    bool TakeImage(const OutputView* image, int32_t& width, int32_t& height);
    // The list: "<no pattern>", then the names.
    template <class List> void FillList(const List& patterns);
    // The entry of a pattern of that name in the list (1 for the first
    // pattern), 0 for none.
    template <class List> uint16_t PositionOf(const List& patterns, const SV::String& name) const;
    // The name of the chosen pattern; empty for "<no pattern>" or none.
    SV::String ChosenName() const;
    void SetUnitField(NumericField2* field, SV::FixedText* unit, double maxPixels,
                      double minPixels);
    void Changed();
    // The label control of the record (after the deriving panel's fields).
    void AddLabelCtl(uint16_t id, bool replicateItems);

    PanelControls m_controls{this};
    SV::ListBox* m_list = nullptr;
    XToolBox* m_tools = nullptr;
    NumericField2* m_rows = nullptr;
    NumericField2* m_cols = nullptr;
    LabelCtl* m_label = nullptr;
    XLength m_length{XUNIT_PIXEL, 1.0, 1.0};
    SV::Link m_change;
    // Set while the program writes the fields.
    bool m_updating = false;
};

class SubPanelFields : public GridSubPanel
{
public:
    static constexpr uint16_t RID = 401;
    static constexpr uint16_t TOOL_PATTERN = 1257;
    static constexpr short MAX_COUNT = 1000;

    SubPanelFields(SV::Window* parent, XControl& control, const FieldMatrixInfoList& patterns,
                   const SV::Link& change, const SV::Link& tool);
    ~SubPanelFields() override;

    // The spacing fields' unit and ranges from the image (null: they
    // stay); the list refilled.
    void ActivateData(const OutputView* image);
    // A copy of the description shown; null disables the sub-panel and
    // clears the list selection.
    void SetMatrixInfo(const FieldMatrixInfo* info);
    // A new description from the fields, for the editor.
    std::shared_ptr<FieldMatrixInfo> Build() const;
    const std::shared_ptr<FieldMatrixInfo>& GetMatrixInfo() const { return m_info; }
    NumericField2* GetXSpacingField() const { return m_xSpacing; }
    NumericField2* GetYSpacingField() const { return m_ySpacing; }
    SV::FixedText* GetXUnitText() const { return m_xUnit; }

    int32_t ListHdl(SV::ListBox* list);

private:
    const FieldMatrixInfoList& m_patterns;
    std::shared_ptr<FieldMatrixInfo> m_info;
    NumericField2* m_xSpacing = nullptr;
    NumericField2* m_ySpacing = nullptr;
    SV::FixedText* m_xUnit = nullptr;
    SV::FixedText* m_yUnit = nullptr;
};

class SubPanelSpotting : public GridSubPanel
{
public:
    static constexpr uint16_t RID = 402;
    static constexpr uint16_t TOOL_PATTERN = 1254;
    static constexpr short MAX_COUNT = 96;

    SubPanelSpotting(SV::Window* parent, XControl& control, const SpottingMatrixInfoList& patterns,
                     const SV::Link& change, const SV::Link& tool);
    ~SubPanelSpotting() override;

    // The diameter field's unit and range from the image (null: they
    // stay); the list refilled.
    void ActivateData(const OutputView* image);
    // As for fields; the diameter is shown only when asked to.
    void SetMatrixInfo(const SpottingMatrixInfo* info, bool diameter);
    // The stored description dropped.
    void DropMatrixInfo() { m_info.reset(); }
    std::shared_ptr<SpottingMatrixInfo> Build() const;
    const std::shared_ptr<SpottingMatrixInfo>& GetMatrixInfo() const { return m_info; }
    NumericField2* GetDiameterField() const { return m_diameter; }

    int32_t ListHdl(SV::ListBox* list);
    int32_t CountHdl(void* field);

private:
    const SpottingMatrixInfoList& m_patterns;
    std::shared_ptr<SpottingMatrixInfo> m_info;
    NumericField2* m_diameter = nullptr;
    SV::FixedText* m_unit = nullptr;
};

// An edit panel that shows itself for the editors it takes and hides for
// any other (or none).
class PanelEditGrid : public PanelEdit
{
public:
    explicit PanelEditGrid(XControl& control) : PanelEdit(control) {}
    void EditorChanged(XEditor* editor) override;
    // Stores the evaluation; the sub-panel adapts to its image.
    void ActivateData(XData* data) override;

    // The sub-panel's pattern tool: the pattern dialog; after a change the
    // patterns are read again and the panel shows its editor anew.
    int32_t PatternToolHdl(SV::ToolBox* box);

protected:
    virtual bool Takes(const XEditor& editor) const = 0;
    // The editor is shown (null: the panel lets go of it).
    virtual void ShowEditor(XEditor* editor) = 0;
    virtual void AdaptTo(const OutputView* image) = 0;
    // Runs the pattern dialog; whether the patterns changed.
    virtual bool SelectPattern(XData& data) = 0;
    virtual void ReadPatterns() = 0;
};

class PanelEditFields : public PanelEditGrid
{
public:
    explicit PanelEditFields(XControl& control);
    ~PanelEditFields() override;

    // The panel registers no control-window items.
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    SubPanelFields* GetSubPanel() const { return m_sub; }
    const FieldMatrixInfoList& GetPatterns() const { return m_patterns; }
    // The sub-panel's description handed to the editor (nothing without
    // one).
    int32_t ChangeHdl(SubPanelFields* sub);

protected:
    bool Takes(const XEditor& editor) const override;
    void ShowEditor(XEditor* editor) override;
    void AdaptTo(const OutputView* image) override;
    bool SelectPattern(XData& data) override;
    void ReadPatterns() override;

private:
    FieldMatrixInfoList m_patterns;
    SubPanelFields* m_sub = nullptr;
};

class PanelEditSpotting : public PanelEditGrid
{
public:
    explicit PanelEditSpotting(XControl& control);
    ~PanelEditSpotting() override;

    // Rows, columns, diameter, OK and Cancel are control-window items.
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    SubPanelSpotting* GetSubPanel() const { return m_sub; }
    const SpottingMatrixInfoList& GetPatterns() const { return m_patterns; }
    int32_t ChangeHdl(SubPanelSpotting* sub);

protected:
    bool Takes(const XEditor& editor) const override;
    void ShowEditor(XEditor* editor) override;
    void AdaptTo(const OutputView* image) override;
    bool SelectPattern(XData& data) override;
    void ReadPatterns() override;

private:
    SpottingMatrixInfoList m_patterns;
    SubPanelSpotting* m_sub = nullptr;
};
