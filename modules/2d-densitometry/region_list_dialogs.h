#pragma once
// The region-list dialogs: one value per region for a set of regions,
// walked one region at a time. The default button ("OK", or "Next" for
// several regions) applies the value at once through its own command and
// moves on; a refused value keeps the dialog on the region; "Cancel" or
// "Close" ends the walk and keeps what was applied. DlgRegionListNames and
// DlgRegionListGroupNames name regions and groups, offering the names of
// the work name table; DlgSetStd sets standard values and their unit.
// DlgRegionDescription edits one description for all given regions.
//
// The caller makes the module's resources current while a dialog is built.

#include "platform/sv/bitmap.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class D2CaliDocData;
class FloatField;
class RegionData;
class RegionTableHost;
class WorkNameTable;
class XData;

namespace SV {
class CancelButton;
class ComboBox;
class Edit;
class FixedText;
class HelpButton;
class ListBox;
class OKButton;
class ResMgr;
} // namespace SV

// Resource ids of the region-list dialogs.
enum : uint16_t
{
    RID_DLG_REGION_NAMES = 310,
    RID_DLG_GROUP_NAMES = 311,
    RID_DLG_SET_STD = 312,
    RID_DLG_REGION_DESCRIPTION = 313,
};

class DlgForRegionList : public SV::ModalDialog, public SV::LinkHdl
{
public:
    ~DlgForRegionList() override;

    // One region: "OK" and "Cancel".
    void Start(RegionData* region);
    // A list: its first region; "OK" and "Cancel" for one, else "Next" and "Close".
    void Start(const std::vector<RegionData*>& regions);

    virtual void ShowRegion(RegionData* region);
    virtual bool ApplyRegion(RegionData* region) = 0;

    int32_t DefaultClicked(SV::OKButton* button);

    RegionData* GetCurrentRegion() const { return m_current; }
    SV::FixedText* GetRegionText() const { return m_regionText; }
    SV::OKButton* GetDefaultButton() const { return m_ok; }
    SV::CancelButton* GetCancelButton() const { return m_cancel; }

protected:
    DlgForRegionList(SV::Window* parent, uint16_t resource, RegionTableHost* table, XData* data);

    RegionTableHost* m_table;
    XData* m_data;

private:
    SV::FixedText* m_regionLabel;
    SV::FixedText* m_regionText;
    SV::FixedText* m_valueLabel;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
    std::vector<RegionData*> m_regions;
    bool m_hasList = false;
    int m_index = -1;
    RegionData* m_current = nullptr;
};

// A name typed or taken from the work name table.
class DlgSelectTableName : public DlgForRegionList
{
public:
    ~DlgSelectTableName() override;

    int32_t NameSelected(SV::ListBox* list);
    int32_t NameDoubleClicked(SV::ListBox* list);

    SV::Edit* GetNameField() const { return m_nameField; }
    SV::ListBox* GetNameList() const { return m_names; }
    SV::FixedText* GetIdText() const { return m_idText; }

protected:
    DlgSelectTableName(SV::Window* parent, uint16_t resource, RegionTableHost* table, XData* data,
                       WorkNameTable* names, bool markMaster);
    // The field shows the old value, else the table's selected name.
    void ShowName(const SV::String& old);
    // After a successful step with the list's selected name: the table
    // offers the next name.
    void AdvanceTable(const SV::String& applied);

    SV::Edit* m_nameField;
    SV::FixedText* m_idLabel;
    SV::FixedText* m_idText;
    SV::ListBox* m_names;
    WorkNameTable* m_table2;
    SV::String m_old;
    SV::Bitmap m_mark;
};

class DlgRegionListNames : public DlgSelectTableName
{
public:
    DlgRegionListNames(SV::Window* parent, RegionTableHost* table, XData* data,
                       WorkNameTable* names, bool markMaster);
    void ShowRegion(RegionData* region) override;
    bool ApplyRegion(RegionData* region) override;
};

class DlgRegionListGroupNames : public DlgSelectTableName
{
public:
    DlgRegionListGroupNames(SV::Window* parent, RegionTableHost* table, XData* data,
                            WorkNameTable* names, bool markMaster);
    void ShowRegion(RegionData* region) override;
    bool ApplyRegion(RegionData* region) override;
};

class DlgSetStd : public DlgForRegionList
{
public:
    DlgSetStd(SV::Window* parent, RegionTableHost* table, XData* data, D2CaliDocData* calibration);
    ~DlgSetStd() override;
    void ShowRegion(RegionData* region) override;
    // A negative value is refused; otherwise the standard command's result.
    bool ApplyRegion(RegionData* region) override;

    FloatField* GetValueField() const { return m_value; }
    SV::ComboBox* GetUnitBox() const { return m_unit; }

private:
    FloatField* m_value;
    SV::FixedText* m_unitLabel;
    SV::ComboBox* m_unit;
    D2CaliDocData* m_calibration;
    SV::String m_shownUnit;
    double m_previous = -1.0;
};

class DlgRegionDescription : public SV::ModalDialog
{
public:
    explicit DlgRegionDescription(SV::Window* parent);
    ~DlgRegionDescription() override;
    // The numbers listed; the common description, else an empty field.
    void SetRegions(const std::vector<RegionData*>& regions);
    SV::String GetDescription() const;
    SV::Edit* GetDescriptionField() const { return m_field; }
    SV::FixedText* GetRegionText() const { return m_regions; }

private:
    SV::FixedText* m_regionLabel;
    SV::FixedText* m_regions;
    SV::FixedText* m_fieldLabel;
    SV::Edit* m_field;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
};

// Moves a dialog up by its own height, to the top of the screen at the least.
void MoveDialogUp(SV::Window& dialog);

// Builds a dialog with the module's resources current (none made current
// when the module has none).
class RegionDialogResources
{
public:
    RegionDialogResources();
    ~RegionDialogResources();
    RegionDialogResources(const RegionDialogResources&) = delete;
    RegionDialogResources& operator=(const RegionDialogResources&) = delete;
    // The module's resources for the dialogs (set by the module or a test).
    static void SetResources(SV::ResMgr* resources);

private:
    SV::ResMgr* m_previous;
};
