#pragma once
// The "Settings of" dialogs of a result table's column, chosen by the
// column's kind: decimal digits; the angle range of angle columns; the unit
// prefix of physical-quantity columns; the header name and link of URL
// columns. Each is filled from a column and writes into a column (the
// command passes a copy, so that the change can be undone).

#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>

class XColumn;

namespace SV {
class CancelButton;
class Edit;
class FixedText;
class HelpButton;
class ListBox;
class NumericField;
class OKButton;
class PushButton;
} // namespace SV

class DlgColumnSettings : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RID_PRECISION = 1102,
        RID_FORMATTED = 1108,
        RID_URL = 1109,
    };

    // The dialog for the column's kind, centred on parent, with this
    // library's resources.
    static DlgColumnSettings* Create(SV::Window* parent, const XColumn& column);

    DlgColumnSettings(SV::Window* parent, uint16_t resource);
    ~DlgColumnSettings() override;

    // The title gets the column's name.
    virtual void SetFromColumn(const XColumn& column);
    // The base writes nothing.
    virtual void SetToColumn(XColumn& column);

private:
    SV::String m_resourceTitle;
};

class DlgXColumnPrecision : public DlgColumnSettings
{
public:
    explicit DlgXColumnPrecision(SV::Window* parent, uint16_t resource = RID_PRECISION);
    ~DlgXColumnPrecision() override;

    void SetFromColumn(const XColumn& column) override;
    // A changed number of digits is set and marks the column changed.
    void SetToColumn(XColumn& column) override;
    SV::NumericField* GetDigitsField() const { return m_digits; }

private:
    SV::FixedText* m_digitsText;
    SV::NumericField* m_digits;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
};

class DlgAngleColumnSettings : public DlgXColumnPrecision
{
public:
    explicit DlgAngleColumnSettings(SV::Window* parent);
    ~DlgAngleColumnSettings() override;
    void SetFromColumn(const XColumn& column) override;
    void SetToColumn(XColumn& column) override;
    SV::ListBox* GetFormatList() const { return m_list; }

    // The angle formats of the list positions 0 to 3; the position of a
    // stored format (flag 0x10 ignored), or -1.
    static uint16_t FormatAt(int position);
    static int PositionOf(uint16_t format);

private:
    SV::FixedText* m_listText;
    SV::ListBox* m_list;
};

class DlgPhysQuanColumnSettings : public DlgXColumnPrecision
{
public:
    explicit DlgPhysQuanColumnSettings(SV::Window* parent);
    ~DlgPhysQuanColumnSettings() override;
    void SetFromColumn(const XColumn& column) override;
    void SetToColumn(XColumn& column) override;
    SV::ListBox* GetUnitList() const { return m_list; }

private:
    SV::FixedText* m_listText;
    SV::ListBox* m_list;
};

class DlgURLColumnSettings : public DlgColumnSettings
{
public:
    explicit DlgURLColumnSettings(SV::Window* parent);
    ~DlgURLColumnSettings() override;
    void SetFromColumn(const XColumn& column) override;
    // Name and link; the pair joins the program's URL link list.
    void SetToColumn(XColumn& column) override;
    SV::Edit* GetNameEdit() const { return m_name; }
    SV::Edit* GetLinkEdit() const { return m_link; }
    SV::PushButton* GetLinkListButton() const { return m_listButton; }

private:
    // Picks a stored link from the URL link list.
    int32_t LinkListHdl(SV::PushButton* button);

    SV::FixedText* m_nameText;
    SV::Edit* m_name;
    SV::PushButton* m_listButton;
    SV::FixedText* m_linkText;
    SV::Edit* m_link;
    SV::FixedText* m_helpText;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
};

// The unit names of a formatter for the exponents -12, -9, ..., 12, and the
// exponent of a unit name (searched from -12 up; 0 when none).
class PhysQuanFormatter;
void FillUnitList(SV::ListBox& list, const PhysQuanFormatter& formatter);
short ExponentOfUnit(const PhysQuanFormatter& formatter, const SV::String& unit);
