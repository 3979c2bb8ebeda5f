/*
 * Offers an editable and a read-only dialog panel over the same kind of settings object, and the
 * interface through which both reach a document's part. Each panel is bound to one document by its
 * xid and keeps its own copy of the settings, so the source changes only when the settings are
 * saved or written to a parameter set. Loading through InitFromXData, SetParameter or SetParams
 * comes first; saving collects what the controls hold. Nested option panels handle what differs
 * between column types.
 */
#pragma once
// The panels of the export on save of one table document: the set-up
// (whether and how it runs, separators, information block and header, and
// which columns are exported with which settings) and the same settings
// shown read-only. A panel works on an evaluation (the settings kept in the
// table's document data) or on a parameter set ("Automatic Export").

#include "framework/panels/dlg_panel_window.h"
#include "graphtable/documents/report_export_parameter.h"
#include "platform/sv/link.h"

class ReportColumns;
class XColumn;

namespace SV {
class CheckBox;
class Edit;
class FixedLine;
class FixedText;
class ListBox;
class NumericField;
class PushButton;
} // namespace SV

// What the panels need of a document's part: its table's columns and its
// export-on-save settings. The table document data and the graph-and-table
// document data provide it.
class TableExportHolder
{
public:
    virtual ~TableExportHolder();
    // Returns a reference into the holder; the panels copy the settings before they change
    // anything.
    virtual const TableConfiguredExportParameter& GetTableExportParameter() const = 0;
    virtual void SetTableExportParameter(const TableConfiguredExportParameter& parameter) = 0;
    virtual const ReportColumns& GetExportTableColumns() const = 0;
};

// Edits the settings. One column at a time is bound to the check box and an option panel, and its
// edits reach the working copy when another column is selected or GetParams runs.
class TableAutoExportSetup : public DlgPanelWindow, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RID_PANEL = 1210,
    };

    // A column's settings in the set-up.
    class ColumnOptions : public SV::Window
    {
    public:
        ColumnOptions(SV::Window* parent, uint16_t resource);
        ~ColumnOptions() override;
        // Loads the controls from the column. Each override accepts null.
        virtual void SetColumn(const XColumn* column) = 0;
        // The opposite direction despite its name: writes the controls' values into the column.
        // Null is ignored, and so is a column of another type in the angle and quantity options.
        virtual void GetColumn(XColumn* column) = 0;
        // Ends the resource context of the panel's children.
        void FinishResource();

    protected:
        // Shared with the derived classes, whose constructors add controls to the record that the
        // base constructor opened.
        PanelControls m_controls{this};
    };

    // Serves columns that have just a precision, and is the base for the two options that add a
    // list below it. Its constructor leaves the resource record open for them.
    class PrecisionColumnOptions : public ColumnOptions
    {
    public:
        PrecisionColumnOptions(SV::Window* parent, uint16_t resource);
        ~PrecisionColumnOptions() override;
        void SetColumn(const XColumn* column) override;
        void GetColumn(XColumn* column) override;
        SV::NumericField* GetDigits() const { return m_digits; }

    protected:
        SV::FixedText* m_label;
        SV::NumericField* m_digits;
    };

    class AngleColumnOptions : public PrecisionColumnOptions
    {
    public:
        explicit AngleColumnOptions(SV::Window* parent);
        ~AngleColumnOptions() override;
        void SetColumn(const XColumn* column) override;
        void GetColumn(XColumn* column) override;
        SV::ListBox* GetList() const { return m_list; }

    private:
        SV::FixedText* m_listLabel;
        // Positions are translated to formats by DlgAngleColumnSettings, so the order of entries
        // matters.
        SV::ListBox* m_list;
    };

    class PhysQuantColumnOptions : public PrecisionColumnOptions
    {
    public:
        explicit PhysQuantColumnOptions(SV::Window* parent);
        ~PhysQuantColumnOptions() override;
        void SetColumn(const XColumn* column) override;
        void GetColumn(XColumn* column) override;
        SV::ListBox* GetList() const { return m_list; }

    private:
        SV::FixedText* m_listLabel;
        // Refilled for each quantity column, as the units depend on its formatter; the selected
        // text is what gets read back.
        SV::ListBox* m_list;
    };

    class URLColumnOptions : public ColumnOptions, public SV::LinkHdl
    {
    public:
        explicit URLColumnOptions(SV::Window* parent);
        ~URLColumnOptions() override;
        void SetColumn(const XColumn* column) override;
        void GetColumn(XColumn* column) override;
        SV::Edit* GetName() const { return m_name; }
        SV::Edit* GetLink() const { return m_link; }

    private:
        // Fills the name and link fields from a chosen link; the column itself is untouched until
        // GetColumn.
        int32_t SelectHdl(SV::PushButton* button);
        SV::FixedText* m_nameLabel;
        SV::Edit* m_name;
        SV::PushButton* m_select;
        SV::FixedText* m_linkLabel;
        SV::Edit* m_link;
    };

    static TableAutoExportSetup* Create(SV::Window* parent, short xid);
    // With releaseResource false the panel's resource record is left open and the caller has to
    // end it.
    TableAutoExportSetup(SV::Window* parent, const SV::ResId& resId, short xid,
                         bool releaseResource);
    ~TableAutoExportSetup() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    void SetParameter(const ParameterSet& set) override;
    void GetParameter(ParameterSet& set) override;

    // Replaces the working copy and selects the first column; edits not collected before are lost.
    void SetParams(const TableConfiguredExportParameter& parameter);
    // Not const, because it first writes the controls and the selected column's edits into the
    // working copy and afterwards looks up the current column again.
    void GetParams(TableConfiguredExportParameter& parameter);

    SV::ListBox* GetSettingList() const { return m_setting; }
    SV::ListBox* GetListDelimiter() const { return m_list; }
    SV::ListBox* GetDecimalDelimiter() const { return m_decimal; }
    SV::CheckBox* GetParameterBox() const { return m_withParameter; }
    SV::CheckBox* GetHeaderBox() const { return m_withHeader; }
    SV::ListBox* GetColumnListBox() const { return m_columns; }
    SV::CheckBox* GetIncludedBox() const { return m_included; }
    SV::FixedText* GetTitle() const { return m_title; }
    // The option panel shown for the current column, or null.
    ColumnOptions* GetShownOptions() const;
    PrecisionColumnOptions* GetPrecisionOptions() const { return m_precision; }
    AngleColumnOptions* GetAngleOptions() const { return m_angle; }
    PhysQuantColumnOptions* GetPhysQuantOptions() const { return m_physQuant; }
    URLColumnOptions* GetUrlOptions() const { return m_url; }
    // The working copy as it stands. Edits to the selected column and to the other controls are
    // missing until they are collected.
    const TableConfiguredExportParameter& GetPanelParameter() const { return m_parameter; }

private:
    int32_t SelectColumnHdl(SV::ListBox* box);
    void Activate(XColumn* column);
    // Must run for the old column before Activate loads another, or the old column's edits are
    // lost. Null is ignored.
    void Deactivate(XColumn* column);
    ColumnOptions* OptionsFor(const XColumn& column) const;
    TableConfiguredExportParameter FreshParameter() const;

    short m_xid;
    TableConfiguredExportParameter m_parameter;
    // Points into the column list of m_parameter and is not owned. It has to be cleared or fetched
    // again whenever that list is replaced or copied out; null means no column is selected.
    XColumn* m_current = nullptr;
    SV::FixedText* m_title;
    SV::FixedText* m_settingLabel;
    SV::ListBox* m_setting;
    SV::FixedText* m_listLabel;
    SV::ListBox* m_list;
    SV::FixedText* m_decimalLabel;
    SV::ListBox* m_decimal;
    SV::CheckBox* m_withParameter;
    SV::CheckBox* m_withHeader;
    SV::FixedLine* m_line;
    SV::FixedText* m_columnsLabel;
    SV::ListBox* m_columns;
    SV::CheckBox* m_included;
    PrecisionColumnOptions* m_precision;
    AngleColumnOptions* m_angle;
    PhysQuantColumnOptions* m_physQuant;
    URLColumnOptions* m_url;
};

// Shows the settings as texts. Selecting a column changes just the display, so nothing is written
// back on a change of selection.
class TableAutoExportView : public DlgPanelWindow, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RID_PANEL = 1211,
    };

    // A column's settings as texts.
    class ColumnOptions : public SV::Window
    {
    public:
        ColumnOptions(SV::Window* parent, uint16_t resource, int kind);
        ~ColumnOptions() override;
        // Fills the value texts according to the kind given at construction; null leaves the old
        // texts in place.
        virtual void SetColumn(const XColumn* column);
        SV::String GetFirstText() const;
        SV::String GetSecondText() const;

    private:
        PanelControls m_controls{this};
        // 0 shows the precision, 1 precision and angle range, 2 precision and unit, and other
        // values name and link.
        int m_kind;
        SV::FixedText* m_labels[2];
        SV::FixedText* m_values[2];
    };

    static TableAutoExportView* Create(SV::Window* parent, short xid);
    TableAutoExportView(SV::Window* parent, const SV::ResId& resId, short xid,
                        bool releaseResource);
    ~TableAutoExportView() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    void SetParameter(const ParameterSet& set) override;
    void GetParameter(ParameterSet& set) override;
    void SetParams(const TableConfiguredExportParameter& parameter);

    // The value text of a label id (10 to 60).
    SV::String GetValueText(uint16_t label) const;
    SV::ListBox* GetColumnListBox() const { return m_columns; }
    ColumnOptions* GetShownOptions() const;

private:
    int32_t SelectColumnHdl(SV::ListBox* box);
    void Activate(const XColumn* column);

    short m_xid;
    // Also what GetParameter puts into the set, so it must hold complete settings and not just the
    // parts on display.
    TableConfiguredExportParameter m_parameter;
    SV::FixedText* m_labels[6];
    // In order: export setting, information block, table header, list separator, decimal separator
    // and the selected column's export mark.
    SV::FixedText* m_values[6];
    SV::ListBox* m_columns;
    // Indexed by kind, 0 to 3; Activate shows at most one of them.
    ColumnOptions* m_options[4];
};
