#pragma once
// The panels that edit the combined print settings of a graph and its
// table: GraphTablePrintSetup in the print preview (the evaluation's
// settings, or a private copy while the panel does not save by itself) and
// GraphTableReducedPrintSetup in the print dialog for several documents
// (the document type's settings). Their controls come from a panel
// resource of the module.

#include "framework/panels/dlg_panel_window.h"
#include "framework/panels/field_table.h"
#include "framework/print/print_dialogs.h"
#include "graphtable/documents/graph_print_panels.h"
#include "graphtable/documents/graph_table_print.h"
#include "platform/sv/link.h"

#include <memory>

class CtlMenuWindow;
class GraphTableDoc;
class GraphTableDocData;

namespace SV {
class CheckBox;
class FixedBitmap;
class FixedText;
class GroupBox;
class ListBox;
class NumericField;
class RadioButton;
} // namespace SV

class GraphTablePrintSetup : public DlgPanelWindow, public SV::LinkHdl
{
public:
    GraphTablePrintSetup(short docId, SV::Window* parent, const SV::ResId& resId, bool frame);
    ~GraphTablePrintSetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    // Settings to controls, controls to settings.
    virtual void SetPrintInfo();
    virtual void GetPrintInfo();
    virtual void AddItems(CtlMenuWindow* window);
    virtual void RemoveItems(CtlMenuWindow* window);

    // Controls by their resource ids (radio buttons 1-4, 10-12, 14, 15;
    // check boxes 8, 9, 13, 16).
    SV::RadioButton* GetRadio(int id) const;
    SV::CheckBox* GetCheck(int id) const;
    GraphTablePrintInfo* GetEditedInfo() const { return m_info; }

private:
    // "To Graphic" is offered only for single tables under a tile view.
    void SetSeparate();
    int32_t ClickHdl(void* control);
    int32_t SizeHdl(void* field);

    GraphPrintControls m_graph;
    SV::CheckBox* m_table;
    SV::RadioButton* m_singleTables;
    SV::RadioButton* m_oneTable;
    SV::CheckBox* m_toGraphic;
    FieldTable<GraphTablePrintInfo> m_fields;
    short m_docId;
    GraphTableDocData* m_data = nullptr;
    GraphTablePrintInfo* m_info = nullptr;
    std::unique_ptr<GraphTablePrintInfo> m_copy;
};

class GraphTableReducedPrintSetup : public ReducedPrintSetup
{
public:
    GraphTableReducedPrintSetup(short docId, SV::Window* parent, const SV::ResId& resId);
    ~GraphTableReducedPrintSetup() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
    using SV::Window::Disable;
    // The window's switch, without its default: Enable() is the panel's own.
    void Enable(bool on) { SV::Window::Enable(on); }
    virtual void Enable();
    virtual void Disable();

    SV::ListBox* GetOrientationList() const { return m_orientation; }
    SV::CheckBox* GetGraphic() const { return m_graphic; }
    SV::CheckBox* GetTable() const { return m_table; }

private:
    GraphTableDoc* DocOf(const XApp* app) const;

    SV::FixedText* m_text;
    SV::ListBox* m_orientation;
    SV::CheckBox* m_graphic;
    SV::CheckBox* m_table;
    short m_docId;
};
