/*
 * Describes seven settings dialogs as tables and runs them all with one class. A settings object's
 * CreateDialog leads to MakeGlpDialog, which constructs the matching dialog while the right
 * resources are current. The constructor makes one control per table row, and SetFromGlpInfo and
 * SaveToGlpInfo later walk the same rows, so control i must belong to row i throughout. Accepts
 * guards both directions against settings of another class. The macro at the end ties each dialog
 * class to its settings class, table and test.
 */
#include "modules/audit-trail/glp_dialogs.h"

#include "framework/app/x_app.h"
#include "framework/extension/x_control.h"
#include "gui/gdi_util.h"
#include "modules/audit-trail/glp_info_types.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <new>
#include <typeinfo>

namespace {

// Short names keep a table row on one line: {B, 2, GLP_C1} is check box 2, standing for item
// GLP_C1.
constexpr GlpDialogControl::Kind B = GlpDialogControl::CHECK_BOX;
constexpr GlpDialogControl::Kind F = GlpDialogControl::FIXED_TEXT;
constexpr GlpDialogControl::Kind G = GlpDialogControl::GROUP_BOX;
// Marks rows without an item. It never reaches GetItem or SetItem, because the loops skip every
// row that is not a check box.
constexpr GlpItem NONE = GLP_ITEM_COUNT;

// clang-format off

// The controls every 1D dialog begins with.
constexpr GlpDialogControl CONTROLS_1D[] = {
    {B, 1, GLP_C0}, {B, 2, GLP_C1}, {B, 3, GLP_C2}, {F, 1, NONE}, {B, 11, GLP_L0},
    {B, 12, GLP_L1}, {B, 13, GLP_L2}, {B, 14, GLP_L3}, {B, 15, GLP_L4}, {B, 16, GLP_L5},
    {F, 2, NONE}, {B, 21, GLP_L6}, {B, 22, GLP_L7}, {B, 23, GLP_L8}, {B, 24, GLP_L9},
    {F, 3, NONE}, {B, 31, GLP_L10}, {B, 32, GLP_L11}, {B, 33, GLP_L12}, {G, 1, NONE},
    {F, 4, NONE}, {B, 41, GLP_C3}, {B, 42, GLP_C5}, {B, 43, GLP_C4}, {G, 2, NONE},
};

// Items do not follow the ids in order: box 112 is GLP_D3 and box 113 is GLP_D2. Sorting the item
// column would make boxes edit the wrong settings.
constexpr GlpDialogControl CONTROLS_270[] = {
    {B, 1, GLP_C0}, {B, 2, GLP_C1}, {B, 3, GLP_C2}, {B, 4, GLP_D0}, {F, 1, NONE},
    {B, 111, GLP_D1}, {B, 112, GLP_D3}, {B, 113, GLP_D2}, {B, 5, GLP_D4}, {B, 6, GLP_D5},
    {B, 7, GLP_D6}, {B, 8, GLP_D8}, {B, 9, GLP_D7}, {G, 1, NONE}, {F, 2, NONE}, {B, 121, GLP_C3},
    {B, 122, GLP_C5}, {B, 123, GLP_C4}, {G, 2, NONE}, {B, 31, GLP_D9}, {B, 32, GLP_D10},
    {F, 3, NONE}, {B, 131, GLP_D11}, {B, 132, GLP_D13}, {B, 133, GLP_D12}, {G, 3, NONE},
};

// Has the rows of CONTROLS_276 with the same ids, plus the block from text 5 to group box 5 for
// the GLP_S items. Ids differ from those of resource 270, where GLP_D1 is box 111 and not 11.
constexpr GlpDialogControl CONTROLS_271[] = {
    {B, 1, GLP_C0}, {B, 9, GLP_C1}, {B, 10, GLP_C2}, {F, 1, NONE}, {B, 11, GLP_D1},
    {B, 12, GLP_D3}, {B, 13, GLP_D2}, {B, 2, GLP_D4}, {B, 3, GLP_D5}, {B, 4, GLP_D6},
    {B, 5, GLP_D8}, {B, 6, GLP_D7}, {G, 1, NONE}, {F, 2, NONE}, {B, 21, GLP_C3}, {B, 22, GLP_C5},
    {B, 23, GLP_C4}, {G, 2, NONE}, {F, 5, NONE}, {B, 51, GLP_S0}, {B, 52, GLP_S2},
    {B, 53, GLP_S1}, {G, 5, NONE}, {B, 7, GLP_D9}, {B, 8, GLP_D10}, {F, 3, NONE},
    {B, 31, GLP_D11}, {B, 32, GLP_D13}, {B, 33, GLP_D12}, {G, 3, NONE},
};

// Comes after the 25 rows of CONTROLS_1D, which use check boxes up to 43, texts up to 4 and group
// boxes up to 2. The rows here go on above these, since both parts address the same dialog
// resource.
constexpr GlpDialogControl CONTROLS_272[] = {
    {F, 5, NONE}, {B, 51, GLP_T0}, {B, 52, GLP_T1}, {B, 53, GLP_T2}, {G, 3, NONE},
    {B, 61, GLP_Q0}, {B, 62, GLP_Q1}, {F, 7, NONE}, {B, 71, GLP_Q2}, {B, 72, GLP_Q4},
    {B, 73, GLP_Q3}, {G, 4, NONE},
};

// The ids belong to this resource alone: GLP_Q0 is box 51 here but box 61 in CONTROLS_272, and
// GLP_R0 is box 71 here but box 51 in CONTROLS_274.
constexpr GlpDialogControl CONTROLS_273[] = {
    {B, 51, GLP_Q0}, {B, 52, GLP_Q1}, {F, 6, NONE}, {B, 61, GLP_Q2}, {B, 62, GLP_Q4},
    {B, 63, GLP_Q3}, {G, 3, NONE}, {B, 71, GLP_R0}, {B, 72, GLP_R1}, {F, 8, NONE},
    {B, 81, GLP_R2}, {B, 82, GLP_R4}, {B, 83, GLP_R3}, {G, 4, NONE},
};

constexpr GlpDialogControl CONTROLS_274[] = {
    {B, 51, GLP_R0}, {B, 52, GLP_R1}, {F, 6, NONE}, {B, 61, GLP_R2}, {B, 62, GLP_R4},
    {B, 63, GLP_R3}, {G, 3, NONE},
};

// Matches CONTROLS_274 in kinds and ids; only the item column differs, with GLP_Q items in place
// of GLP_R items.
constexpr GlpDialogControl CONTROLS_275[] = {
    {B, 51, GLP_Q0}, {B, 52, GLP_Q1}, {F, 6, NONE}, {B, 61, GLP_Q2}, {B, 62, GLP_Q4},
    {B, 63, GLP_Q3}, {G, 3, NONE},
};

constexpr GlpDialogControl CONTROLS_276[] = {
    {B, 1, GLP_C0}, {B, 9, GLP_C1}, {B, 10, GLP_C2}, {F, 1, NONE}, {B, 11, GLP_D1},
    {B, 12, GLP_D3}, {B, 13, GLP_D2}, {B, 2, GLP_D4}, {B, 3, GLP_D5}, {B, 4, GLP_D6},
    {B, 5, GLP_D8}, {B, 6, GLP_D7}, {G, 1, NONE}, {F, 2, NONE}, {B, 21, GLP_C3}, {B, 22, GLP_C5},
    {B, 23, GLP_C4}, {G, 2, NONE}, {B, 7, GLP_D9}, {B, 8, GLP_D10}, {F, 3, NONE},
    {B, 31, GLP_D11}, {B, 32, GLP_D13}, {B, 33, GLP_D12}, {G, 3, NONE},
};

// clang-format on

} // namespace

// The layouts only view the tables above, and each dialog keeps a reference to its layout, so both
// must have static lifetime. An empty first part means that the dialog shares no rows.
// GLP_DIALOG_D1_TLC has 25 + 12 = 37 rows, and its index 25 is the first row of CONTROLS_272.
const GlpDialogLayout GLP_DIALOG_WBA{270, {}, CONTROLS_270};
const GlpDialogLayout GLP_DIALOG_D2_TLC{271, {}, CONTROLS_271};
const GlpDialogLayout GLP_DIALOG_D1_TLC{272, CONTROLS_1D, CONTROLS_272};
const GlpDialogLayout GLP_DIALOG_D1_EVALUATION{273, CONTROLS_1D, CONTROLS_273};
const GlpDialogLayout GLP_DIALOG_D1_RUNLENGTH{274, CONTROLS_1D, CONTROLS_274};
const GlpDialogLayout GLP_DIALOG_D1_DENSITOMETRY{275, CONTROLS_1D, CONTROLS_275};
const GlpDialogLayout GLP_DIALOG_D2{276, {}, CONTROLS_276};

// ---------------------------------------------------------------- DlgGlpInfo

DlgGlpInfo::DlgGlpInfo(SV::Window* parent, const GlpDialogLayout& layout, uint8_t phase)
    : SV::ModalDialog(parent, SV::ResId(layout.resource)), m_layout(layout), m_phase(phase)
{
    // Texts and group boxes are stored as well, although nothing reads them later: leaving one out
    // would shift the index of every control after it. A new kind needs its own case here for the
    // same reason.
    for (const GlpDialogControl& c : layout) {
        switch (c.kind) {
        case GlpDialogControl::CHECK_BOX:
            m_controls.emplace_back(new SV::CheckBox(this, SV::ResId(c.id)));
            break;
        case GlpDialogControl::FIXED_TEXT:
            m_controls.emplace_back(new SV::FixedText(this, SV::ResId(c.id)));
            break;
        case GlpDialogControl::GROUP_BOX:
            m_controls.emplace_back(new SV::GroupBox(this, SV::ResId(c.id)));
            break;
        }
    }
    m_ok.reset(new SV::OKButton(this, SV::ResId(1)));
    m_cancel.reset(new SV::CancelButton(this, SV::ResId(1)));
    // Stands after the last control, since each of them is still read from the dialog's resource.
    FreeResource();
    SetText(GetText() +
            ((phase & GlpInfo::PHASE_AFTERWARDS) ? " Changes afterwards" : " Evaluation"));
}

DlgGlpInfo::~DlgGlpInfo()
{
    // The controls go before the dialog that holds them.
    m_cancel.reset();
    m_ok.reset();
    m_controls.clear();
}

SV::CheckBox* DlgGlpInfo::GetItemBox(GlpItem item) const
{
    // The kind is tested before the cast, which is what makes the cast to a check box valid.
    for (size_t i = 0; i < m_layout.Size(); ++i)
        if (m_layout[i].kind == GlpDialogControl::CHECK_BOX && m_layout[i].item == item)
            return static_cast<SV::CheckBox*>(m_controls[i].get());
    return nullptr;
}

void DlgGlpInfo::SetFromGlpInfo(const GlpInfo& settings)
{
    // With settings of another class the boxes keep the state they had.
    if (!Accepts(settings)) return;
    for (size_t i = 0; i < m_layout.Size(); ++i) {
        const GlpDialogControl& c = m_layout[i];
        if (c.kind != GlpDialogControl::CHECK_BOX) continue;
        // With phase 2, an item byte of 3 checks the box (3 & 2 = 2) and a byte of 1 leaves it
        // unchecked.
        static_cast<SV::CheckBox*>(m_controls[i].get())
            ->Check((settings.GetItem(c.item) & m_phase) != 0);
    }
}

bool DlgGlpInfo::SaveToGlpInfo(GlpInfo& settings)
{
    // Refused before the first item is touched, so foreign settings are never half stored.
    if (!Accepts(settings)) return false;
    for (size_t i = 0; i < m_layout.Size(); ++i) {
        const GlpDialogControl& c = m_layout[i];
        if (c.kind != GlpDialogControl::CHECK_BOX) continue;
        const uint8_t value = settings.GetItem(c.item);
        const bool on = static_cast<SV::CheckBox*>(m_controls[i].get())->IsChecked();
        // The other phase's bit survives. With phase 2, a checked box turns 1 into 3, and an
        // unchecked one turns 3 into 1.
        settings.SetItem(c.item, on ? uint8_t(value | m_phase) : uint8_t(value & ~m_phase));
    }
    return true;
}

// ------------------------------------------------------------ the seven types

namespace {

// Made with the resources of the GxP control current (when it is loaded;
// else with the current ones), centred on the parent.
template <class Dialog> DlgGlpInfo* MakeGlpDialog(SV::Window* parent, uint8_t phase)
{
    XApp* app = XApp::Get();
    // 151 is the id of GlpControl. Without that control, previous stays null and must not be set
    // as the manager, hence the second test of control below.
    XControl* control = app ? app->XCtlAtXId(151) : nullptr;
    SV::ResMgr* previous = control ? control->SetResManager() : nullptr;
    // The result is null when the dialog object cannot be allocated, so a caller has to test it.
    // Nothing here keeps the pointer.
    DlgGlpInfo* dialog = new (std::nothrow) Dialog(parent, phase);
    if (control) SV::Resource::SetResManager(previous);
    if (dialog && parent) GdiUtil::CenterOnParent(*dialog);
    return dialog;
}

template <class Settings> bool IsExactly(const GlpInfo& settings)
{
    // Compares the dynamic type, so a class derived from Settings is refused too.
    return typeid(settings) == typeid(Settings);
}

} // namespace

// Test is expanded inside Accepts and therefore has to call its argument settings. The same line
// also defines CreateDialog of the settings class, so a pair of classes is bound in one place.
#define VEXA_GLP_DIALOG(Name, Settings, Layout, Test)                                              \
    Name::Name(SV::Window* parent, uint8_t phase) : DlgGlpInfo(parent, Layout, phase) {}           \
    bool Name::Accepts(const GlpInfo& settings) const                                              \
    {                                                                                              \
        return Test;                                                                               \
    }                                                                                              \
    DlgGlpInfo* Settings::CreateDialog(SV::Window* parent, uint8_t phase) const                    \
    {                                                                                              \
        return MakeGlpDialog<Name>(parent, phase);                                                 \
    }
// Six dialogs take exactly one settings class. DlgD2GlpInfo is the exception: it is created by
// D2DensitometryGlpInfo but accepts whatever is a D2GlpInfo, derived classes included.
VEXA_GLP_DIALOG(Dlg1DDensitometryGlpInfo, D1DensitometryGlpInfo, GLP_DIALOG_D1_DENSITOMETRY,
                IsExactly<D1DensitometryGlpInfo>(settings))
VEXA_GLP_DIALOG(Dlg1DRunlengthGlpInfo, D1RunlengthGlpInfo, GLP_DIALOG_D1_RUNLENGTH,
                IsExactly<D1RunlengthGlpInfo>(settings))
VEXA_GLP_DIALOG(Dlg1DTlcGlpInfo, D1TlcGlpInfo, GLP_DIALOG_D1_TLC, IsExactly<D1TlcGlpInfo>(settings))
VEXA_GLP_DIALOG(Dlg1DEvaluationGlpInfo, D1EvaluationGlpInfo, GLP_DIALOG_D1_EVALUATION,
                IsExactly<D1EvaluationGlpInfo>(settings))
VEXA_GLP_DIALOG(DlgD2GlpInfo, D2DensitometryGlpInfo, GLP_DIALOG_D2,
                dynamic_cast<const D2GlpInfo*>(&settings) != nullptr)
VEXA_GLP_DIALOG(DlgWbaGlpInfo, WbaGlpInfo, GLP_DIALOG_WBA, IsExactly<WbaGlpInfo>(settings))
VEXA_GLP_DIALOG(Dlg2DTlcGlpInfo, D2TlcGlpInfo, GLP_DIALOG_D2_TLC, IsExactly<D2TlcGlpInfo>(settings))
#undef VEXA_GLP_DIALOG
