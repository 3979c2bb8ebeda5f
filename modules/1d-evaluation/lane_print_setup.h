#pragma once
// LaneReducedPrintSetup: the 1D profile document's options in the print
// dialog that prints several documents at once (the document type's
// graph-and-table print settings): "Profile Curves" and "Profile Table" in
// the dialog's column of print boxes, and for both the profile choice (all
// profiles or the current selection), the orientation and colour printing.

#include "framework/print/print_dialogs.h"

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
} // namespace SV

class LaneReducedPrintSetup : public ReducedPrintSetup
{
public:
    static constexpr unsigned short RID = 1010;

    LaneReducedPrintSetup(SV::Window* parent, const SV::ResId& resId);
    ~LaneReducedPrintSetup() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
    // 0 the graph's box, 1 the table's; null beyond.
    SV::CheckBox* GetCheckPrint(int n) override;
    virtual void EnableProfileOptions();
    virtual void DisableProfileOptions();

    SV::ListBox* GetProfileList() const { return m_profiles; }
    SV::ListBox* GetOrientationList() const { return m_orientation; }
    SV::CheckBox* GetColour() const { return m_colour; }
    SV::FixedText* GetCaption() const { return m_caption; }

    // Either print box checked offers the options.
    int32_t PrintBoxHdl(SV::CheckBox* box);

private:
    SV::CheckBox* m_table;
    SV::FixedText* m_caption;
    SV::ListBox* m_profiles;
    SV::ListBox* m_orientation;
    SV::CheckBox* m_colour;
};
