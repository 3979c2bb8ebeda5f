#pragma once
// The panels that edit a graph's print settings: GraphPrintSetup in the
// print preview (the settings stored with the evaluation) and
// GraphReducedPrintSetup in the print dialog for several documents (the
// settings of the document type). Their controls come from a panel
// resource of the module.

#include "framework/panels/dlg_panel_window.h"
#include "framework/panels/field_table.h"
#include "framework/print/print_dialogs.h"
#include "graphtable/documents/graph_print.h"

class CtlMenuWindow;
class GraphDoc;

namespace SV {
class CheckBox;
class FixedBitmap;
class FixedText;
class GroupBox;
class NumericField;
class RadioButton;
} // namespace SV

// The controls that the graph panel and the graph-and-table panel share
// (resource ids 1 to 12 and 17), built in their order into the panel's
// controls, and the rows of a graph's print settings among them.
class GraphPrintControls
{
public:
    // Opens the panel's record and builds the controls 1 to 12; the print
    // group 17 comes with AddPrintGroup, after a panel's own controls.
    GraphPrintControls(PanelControls& controls, SV::Window* parent, const SV::ResId& resId);
    void AddPrintGroup(PanelControls& controls);

    // Automatic or fixed size, the size, "Graphic" and the view mode
    // ("3D" before "Multiple" before "Single").
    void AddGraphRows(FieldTable<GraphPrintInfo>& table) const;
    // The control menu items up to the view mode; invisible options are
    // left out. The print group is the caller's last item.
    void AddItems(CtlMenuWindow* window) const;
    void RemoveItems(CtlMenuWindow* window) const;

    SV::FixedBitmap* bitmap = nullptr;
    SV::FixedText* title = nullptr;
    SV::RadioButton* portrait = nullptr;
    SV::RadioButton* landscape = nullptr;
    SV::RadioButton* autoSize = nullptr;
    SV::RadioButton* fixedSize = nullptr;
    SV::NumericField* size = nullptr;
    SV::FixedText* percent = nullptr;
    SV::GroupBox* format = nullptr;
    SV::CheckBox* selection = nullptr;
    SV::CheckBox* graphic = nullptr;
    SV::RadioButton* single = nullptr;
    SV::RadioButton* multiple = nullptr;
    SV::RadioButton* view3d = nullptr;
    SV::GroupBox* print = nullptr;
};

class GraphPrintSetup : public DlgPanelWindow
{
public:
    // frame: a raised frame.
    GraphPrintSetup(short docId, SV::Window* parent, const SV::ResId& resId, bool frame);
    ~GraphPrintSetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    virtual void AddItems(CtlMenuWindow* window);
    virtual void RemoveItems(CtlMenuWindow* window);

    // 1 "Portrait", 2 "Landscape", 3 "Automatic Size", 4 fixed size, 10
    // "Single", 11 "Multiple", 12 "3D".
    SV::RadioButton* GetRadio(int id) const;
    SV::CheckBox* GetSelectionOnly() const { return m_graph.selection; }
    SV::CheckBox* GetGraphic() const { return m_graph.graphic; }
    SV::NumericField* GetSizeField() const { return m_graph.size; }

private:
    GraphPrintInfo* PrintInfoOf(const XData& data) const;

    GraphPrintControls m_graph;
    FieldTable<GraphPrintInfo> m_fields;
    short m_docId;
};

class GraphReducedPrintSetup : public ReducedPrintSetup
{
public:
    GraphReducedPrintSetup(short docId, SV::Window* parent, const SV::ResId& resId);
    ~GraphReducedPrintSetup() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;

private:
    GraphDoc* DocOf(const XApp* app) const;

    short m_docId;
};

// Whether the evaluation's window of the document is the active MDI window.
bool IsActiveDocWindow(const XApp* app, const XData& data, short docId);
