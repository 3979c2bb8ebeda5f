#pragma once
// The panels that edit a graph's print settings: GraphPrintSetup in the
// print preview (the settings stored with the evaluation) and
// GraphReducedPrintSetup in the print dialog for several documents (the
// settings of the document type). Their controls come from a panel
// resource of the module.

#include "framework/panels/dlg_panel_window.h"
#include "framework/print/print_dialogs.h"
#include "platform/sv/link.h"

#include <memory>

class CtlMenuWindow;
class GraphDoc;
class GraphPrintInfo;
class WindowResourceContext;

namespace SV {
class CheckBox;
class FixedBitmap;
class FixedText;
class GroupBox;
class NumericField;
class RadioButton;
} // namespace SV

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
    SV::CheckBox* GetSelectionOnly() const { return m_selection; }
    SV::CheckBox* GetGraphic() const { return m_graphic; }
    SV::NumericField* GetSizeField() const { return m_size; }

private:
    GraphPrintInfo* PrintInfoOf(const XData& data) const;
    SV::ResId Sub(uint16_t id) const;

    std::unique_ptr<WindowResourceContext> m_context;
    SV::ResMgr* m_mgr;
    SV::FixedBitmap* m_bitmap;
    SV::FixedText* m_title;
    SV::RadioButton* m_portrait;
    SV::RadioButton* m_landscape;
    SV::RadioButton* m_autoSize;
    SV::RadioButton* m_fixedSize;
    SV::NumericField* m_size;
    SV::FixedText* m_percent;
    SV::GroupBox* m_format;
    SV::CheckBox* m_selection;
    SV::CheckBox* m_graphic;
    SV::RadioButton* m_single;
    SV::RadioButton* m_multiple;
    SV::RadioButton* m_3d;
    SV::GroupBox* m_print;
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
