#pragma once
// The settings dialogs of the GxP settings types: one modal dialog per
// type that edits one phase bit of every trail item (2 the 'Evaluation'
// column, 1 the 'Changes Afterwards' column), one check box per item,
// grouped under fixed texts and group boxes, with OK and Cancel.
//
// The seven dialog classes differ only in their table: the controls of
// their dialog resource in resource order, each with its resource type and
// id and, for a check box, the item of glp_items.h it stands for. The
// texts are those of the resources. DlgGlpInfo builds the controls from the
// table and fills and stores the items through it, so no type keeps a
// copy of its items. The printout of the settings has tables of its own
// (its rows and groups differ from the dialogs').
//
// SetFromGlpInfo checks a box when its item byte AND the phase is not 0;
// SaveToGlpInfo sets or clears only the phase bit of each box's item and
// leaves items without a box (d0 of 2D densitometry) as they are. Both
// take only the settings class of the dialog and do nothing with another.

#include "modules/audit-trail/glp_items.h"
#include "platform/sv/dialog.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class GlpInfo;

namespace SV {
class CheckBox;
class Control;
} // namespace SV

// One control of a settings dialog's resource.
struct GlpDialogControl
{
    enum Kind : uint8_t
    {
        CHECK_BOX,
        FIXED_TEXT,
        GROUP_BOX
    };
    Kind kind;
    uint16_t id;
    GlpItem item; // GLP_ITEM_COUNT for a fixed text or a group box
};

// A settings dialog's resource and its controls in resource order: those
// the 1D dialogs share, then the dialog's own.
struct GlpDialogLayout
{
    uint16_t resource;
    std::span<const GlpDialogControl> common;
    std::span<const GlpDialogControl> own;

    size_t Size() const { return common.size() + own.size(); }
    const GlpDialogControl& operator[](size_t i) const
    {
        return i < common.size() ? common[i] : own[i - common.size()];
    }

    // Walks both parts in order.
    struct Iterator
    {
        const GlpDialogLayout* layout;
        size_t i;
        const GlpDialogControl& operator*() const { return (*layout)[i]; }
        Iterator& operator++()
        {
            ++i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return i != other.i; }
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, Size()}; }
};

extern const GlpDialogLayout GLP_DIALOG_D1_DENSITOMETRY; // 275
extern const GlpDialogLayout GLP_DIALOG_D1_RUNLENGTH;    // 274
extern const GlpDialogLayout GLP_DIALOG_D1_TLC;          // 272
extern const GlpDialogLayout GLP_DIALOG_D1_EVALUATION;   // 273
extern const GlpDialogLayout GLP_DIALOG_D2;              // 276
extern const GlpDialogLayout GLP_DIALOG_WBA;             // 270
extern const GlpDialogLayout GLP_DIALOG_D2_TLC;          // 271

class DlgGlpInfo : public SV::ModalDialog
{
public:
    // Builds the dialog from its resource (the resources current) and
    // appends " Changes afterwards" (phase bit 1) or " Evaluation" to the
    // title.
    DlgGlpInfo(SV::Window* parent, const GlpDialogLayout& layout, uint8_t phase);
    ~DlgGlpInfo() override;

    virtual void SetFromGlpInfo(const GlpInfo& settings);
    // Its result is not used; false for settings of another class.
    virtual bool SaveToGlpInfo(GlpInfo& settings);

    uint8_t GetPhase() const { return m_phase; }
    const GlpDialogLayout& GetLayout() const { return m_layout; }
    // The check box of an item, or null when the dialog has none.
    SV::CheckBox* GetItemBox(GlpItem item) const;

protected:
    // Whether the settings are of the dialog's settings class.
    virtual bool Accepts(const GlpInfo& settings) const = 0;

private:
    const GlpDialogLayout& m_layout;
    uint8_t m_phase;
    // One member per control of the layout, in its order, then OK and
    // Cancel.
    std::vector<std::unique_ptr<SV::Control>> m_controls;
    std::unique_ptr<SV::Control> m_ok;
    std::unique_ptr<SV::Control> m_cancel;
};

#define VEXA_GLP_DIALOG(Name)                                                                      \
    class Name : public DlgGlpInfo                                                                 \
    {                                                                                              \
    public:                                                                                        \
        Name(SV::Window* parent, uint8_t phase);                                                   \
                                                                                                   \
    protected:                                                                                     \
        bool Accepts(const GlpInfo& settings) const override;                                      \
    };
VEXA_GLP_DIALOG(Dlg1DDensitometryGlpInfo)
VEXA_GLP_DIALOG(Dlg1DRunlengthGlpInfo)
VEXA_GLP_DIALOG(Dlg1DTlcGlpInfo)
VEXA_GLP_DIALOG(Dlg1DEvaluationGlpInfo)
VEXA_GLP_DIALOG(DlgD2GlpInfo)
VEXA_GLP_DIALOG(DlgWbaGlpInfo)
VEXA_GLP_DIALOG(Dlg2DTlcGlpInfo)
#undef VEXA_GLP_DIALOG
