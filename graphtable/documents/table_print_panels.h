#pragma once
// The panels that edit a table's print settings: TablePrintSetup and
// TablePrintSetup2 in the print preview (the settings stored with the
// evaluation), TableReducedPrintSetup and TableReducedPrintSetup2 in the
// print dialog for several documents (the settings of the document type).
// Their controls come from a panel resource of the module.

#include "framework/panels/dlg_panel_window.h"
#include "framework/print/print_dialogs.h"
#include "platform/sv/link.h"

#include <vector>

class CtlMenuWindow;
class TableDoc;
class TablePrintInfo;

namespace SV {
class CheckBox;
class FixedBitmap;
class FixedText;
class GroupBox;
class ListBox;
class NumericField;
class RadioButton;
} // namespace SV

class TablePrintSetup : public DlgPanelWindow, public SV::LinkHdl
{
public:
    // frame: a raised frame; finish: the resource context ends with the
    // constructor.
    TablePrintSetup(short docId, SV::Window* parent, const SV::ResId& resId, bool frame,
                    bool finish);
    ~TablePrintSetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    void AddItems(CtlMenuWindow* window);
    void RemoveItems(CtlMenuWindow* window);

    SV::RadioButton* GetPortrait() const { return m_portrait; }
    SV::RadioButton* GetLandscape() const { return m_landscape; }
    SV::CheckBox* GetTableBox() const { return m_table; }

protected:
    // The evaluation's table print settings, or null.
    TablePrintInfo* PrintInfoOf(const XData& data) const;
    void FinishResource();
    // The control menu items of the panel, in their order.
    virtual std::vector<SV::Window*> MenuItems() const;

    SV::FixedBitmap* m_bitmap;
    SV::FixedText* m_title;
    SV::RadioButton* m_portrait;
    SV::RadioButton* m_landscape;
    SV::GroupBox* m_format;
    SV::CheckBox* m_table;
    SV::GroupBox* m_print;
    short m_docId;
};

class TablePrintSetup2 : public TablePrintSetup
{
public:
    TablePrintSetup2(short docId, SV::Window* parent, const SV::ResId& resId);
    ~TablePrintSetup2() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;

    SV::RadioButton* GetFullTable() const { return m_full; }
    SV::RadioButton* GetRowsAbove() const { return m_rows; }
    SV::NumericField* GetRowsField() const { return m_count; }

protected:
    std::vector<SV::Window*> MenuItems() const override;

private:
    int32_t ClickHdl(void* control);
    void UpdateField();

    SV::RadioButton* m_full;
    SV::RadioButton* m_rows;
    SV::NumericField* m_count;
    SV::GroupBox* m_group;
};

class TableReducedPrintSetup : public ReducedPrintSetup
{
public:
    TableReducedPrintSetup(short docId, SV::Window* parent, const SV::ResId& resId, bool finish);
    ~TableReducedPrintSetup() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
    using SV::Window::Disable;
    // The window's switch, without its default: Enable() is the panel's own.
    void Enable(bool on) { SV::Window::Enable(on); }
    virtual void Enable();
    virtual void Disable();

    SV::ListBox* GetOrientationList() const { return m_orientation; }

protected:
    TableDoc* DocOf(const XApp* app) const;

    SV::FixedText* m_text;
    SV::ListBox* m_orientation;
    short m_docId;
};

class TableReducedPrintSetup2 : public TableReducedPrintSetup
{
public:
    TableReducedPrintSetup2(short docId, SV::Window* parent, const SV::ResId& resId);
    ~TableReducedPrintSetup2() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
    void Enable() override;
    void Disable() override;

    SV::RadioButton* GetFullTable() const { return m_full; }
    SV::RadioButton* GetRowsAbove() const { return m_rows; }
    SV::NumericField* GetRowsField() const { return m_count; }

private:
    int32_t ClickHdl(void* control);

    SV::RadioButton* m_full;
    SV::RadioButton* m_rows;
    SV::NumericField* m_count;
};
