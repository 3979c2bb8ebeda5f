// The standards and equation panels of the calibration control and its
// calibration view.
#include "calibration/cali_ctl_panels.h"

#include "base/c_number.h"
#include "calcurves/equation_pool.h"
#include "calibration/cali_ctl.h"
#include "calibration/cali_graph_data.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "gui/x_pen.h"
#include "platform/sv/button.h"
#include "platform/sv/events.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

namespace {

// Lets the view paint with plain black when the shared pens have not been set up.
SV::Pen SharedPen(XPEN kind)
{
    return XPen::IsInitialised() ? XPen::GetPen(kind) : SV::Pen(SV::Color(SV::COL_BLACK));
}

// One check box shows either of these texts. SetOptions changes the text together with the click
// handler, so that the label matches the flag being set.
const char* const kOrigin = "(0,0) origin";
const char* const kLinear = "linear fit";

} // namespace

// --- CaliCtlPanelWindow ---------------------------------------------------------

CaliCtlPanelWindow::CaliCtlPanelWindow(CaliCtl* control, const SV::ResId& resId)
    : CtlPanelWindow(control->GetWindow(), resId), m_control(control)
{
}

CaliCtlPanelWindow::~CaliCtlPanelWindow() = default;

// True if at least one bit of f is set. The flags are read from the control at each call, but the
// PanelCaliStd constructor already asks for them, so the module must set them before
// CreateControl.
bool CaliCtlPanelWindow::HasFlag(unsigned short f) const
{
    return (m_control->GetControlFlags() & f) != 0;
}

// Both panels work on this one list, owned by the control. A method made current by the standards
// panel is therefore the one whose equations the other panel offers.
CaliStdMethodList& CaliCtlPanelWindow::GetMethodList()
{
    return m_control->GetMethodList();
}

const CaliStdMethodList& CaliCtlPanelWindow::GetMethodList() const
{
    return m_control->GetMethodList();
}

// --- PanelCaliStd -----------------------------------------------------------------

PanelCaliStd::PanelCaliStd(CaliCtl* control, const SV::ResId& resId)
    : CaliCtlPanelWindow(control, resId)
{
    // The ids given to Add must match the panel's resource, and the Add calls have to stay between
    // OpenRecord and EndRecord.
    Controls().OpenRecord(control->GetWindow(), resId);
    m_caption = Controls().Add<SV::FixedText>(101);
    m_methodBox = Controls().Add<SV::ListBox>(105);
    m_stdCaption = Controls().Add<SV::FixedText>(104);
    m_stdBox = Controls().Add<SV::ListBox>(106);
    m_valueBox = Controls().Add<SV::ListBox>(107);
    m_toolBox = Controls().Add<XToolBox>(102);
    Controls().EndRecord();
    m_methodBox->ChangeSelectHdl(LINK(this, PanelCaliStd, SelectMethodHdl));
    m_stdBox->ChangeSelectHdl(LINK(this, PanelCaliStd, SelectStdHdl));
    m_valueBox->ChangeSelectHdl(LINK(this, PanelCaliStd, SelectValueHdl));
    control->SetToolBoxHdl(m_toolBox);
    if (XApp* app = XApp::Get()) m_toolBox->ChangeOptionHdl(LINK(app, XApp, MouseOptionHdl));
    if (HasFlag(CaliCtl::FLAG_METHOD_BOX)) {
        GetMethodList().FillMethodBox(m_methodBox);
        // The second argument asks for the "user defined" entry. SelectStdHdl counts on it being
        // at position 0 when the method has one.
        if (const CaliStdMethod* method = GetMethodList().GetCurrentStdMethod())
            method->FillStdBox(m_stdBox, method->HasUserDefined());
    }
}

PanelCaliStd::~PanelCaliStd() = default;

// Brings the shared method list in line with the names stored in the evaluation's first
// calibration. Switching evaluations thus also switches the current method and list for the whole
// control.
void PanelCaliStd::ActivateData(XData* data)
{
    m_cali = data ? static_cast<CaliGraphData*>(data->GetData(m_control->CaliId())) : nullptr;
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (c) {
        CaliStdMethodList& list = GetMethodList();
        // Without a method box the user has no choice of method, so the first one is used whatever
        // name is stored.
        const short index = HasFlag(CaliCtl::FLAG_METHOD_BOX)
                                ? list.GetIndexByName(c->GetStdParam().GetMethodName())
                                : short(0);
        list.SetCurrentIndex(index);
        if (CaliStdMethod* method = list.GetCurrentStdMethod())
            method->SetCurrentIndex(method->GetIndexByName(c->GetStdParam().GetStdName()));
    } else {
        m_methodBox->SetNoSelection();
        m_stdBox->SetNoSelection();
        m_valueBox->Clear();
    }
    // An evaluation without a calibration is passed on as null, so the base class treats the panel
    // as having no data.
    CtlPanelWindow::ActivateData(c ? data : nullptr);
}

// An empty name selects the first entry, which is "user defined" for a method that has it;
// SetCalibrationParameterToData stores the empty name in that case.
void PanelCaliStd::SelectStdName()
{
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (!c) return;
    const SV::String name = c->GetStdParam().GetStdName();
    if (name.IsEmpty())
        m_stdBox->SelectEntryPos(0);
    else
        m_stdBox->SelectEntry(name);
}

// Without a calibration the boxes stay as they are; ActivateData has already removed their
// selections. The standard box is filled before SelectStdName, which needs the entries in place.
void PanelCaliStd::UpdatePanel()
{
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (!c) return;
    m_methodBox->SelectEntry(c->GetStdParam().GetMethodName());
    const CaliStdMethod* method = GetMethodList().GetCurrentStdMethod();
    GetMethodList().FillStdBox(m_stdBox, method && method->HasUserDefined());
    SelectStdName();
    FillValueBox();
    m_toolBox->EnableItem(CaliCtl::CMD_EDIT_STD_LIST, method && method->CanEdit());
}

// Used after the list editor, when the names may have changed. Refilling replaces the entries, so
// the calibration's list name is selected anew.
void PanelCaliStd::FillStdBox()
{
    const CaliStdMethod* method = GetMethodList().GetCurrentStdMethod();
    if (method)
        method->FillStdBox(m_stdBox, method->HasUserDefined());
    else
        m_stdBox->Clear();
    SelectStdName();
}

// Shows the values held by the calibration, not those of the method. If the calibration has none,
// they are first fetched from the method and stored in it, so this can change the calibration as
// well as the box.
void PanelCaliStd::FillValueBox()
{
    m_valueBox->Clear();
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (!c) return;
    // A list that is already there is kept, which is why SelectMethodHdl empties it before a new
    // method's values can be fetched.
    if (c->GetStdInfoList().IsEmpty()) {
        const CaliStdMethod* method =
            GetMethodList().GetMethodByName(c->GetStdParam().GetMethodName());
        const CaliStdValueList* list =
            method ? method->GetStdValueListByName(c->GetStdParam().GetStdName()) : nullptr;
        if (list) {
            c->SetStdInfoList(*list);
            m_cali->SetStdInfoListIndex(unsigned(list->GetCurrentIndex()));
        }
    }
    const StdValueList& values = c->GetStdInfoList();
    for (int i = 0; i < values.GetCount(); ++i)
        m_valueBox->InsertEntry(c->GetStdInfoValueText(i));
    if (values.GetCurrentIndex() >= 0)
        m_valueBox->SelectEntry(c->GetStdInfoValueText(values.GetCurrentIndex()));
}

// Takes over a new method: ask, clear the old standards, empty the list of values, make the method
// current, write it into the calibration and redraw the panel. It returns 0 when the change was
// refused.
int32_t PanelCaliStd::SelectMethodHdl(SV::ListBox*)
{
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (!c) {
        UpdatePanel();
        return 1;
    }
    const SV::String text = m_methodBox->GetSelectEntry();
    // A true result means the change is refused. The box already shows the new choice, so the
    // stored method name is selected again.
    if (m_cali->QueryChange(1, text, 0)) {
        m_methodBox->SelectEntry(c->GetStdParam().GetMethodName());
        return 0;
    }
    // The standards were assigned from the old method's values. They are cleared before the new
    // method is written, and the other extensions are told.
    if (c->GetStdCount() != 0) {
        m_cali->ClearCalibration();
        SendCalibrationMessage(m_control->CaliId(), CaliCtl::MSG_STDS_CLEARED, GetData());
    }
    // Needed because SetCalibrationParameterToData does not touch the values when the new method
    // has no current list; the old method's values would stay on offer.
    c->SetStdInfoList(StdValueList());
    // The box position serves as the index into the method list, so the box must show the methods
    // in the order of the list.
    GetMethodList().SetCurrentIndex(short(m_methodBox->GetSelectEntryPos()));
    SetCalibrationParameterToData(m_cali, m_control->CaliId(), GetMethodList());
    UpdatePanel();
    return 1;
}

// Works like SelectMethodHdl, but for the standard list within the current method. CmdEditStdList
// also calls it directly after editing.
int32_t PanelCaliStd::SelectStdHdl(SV::ListBox*)
{
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (!c) {
        UpdatePanel();
        return 1;
    }
    CaliStdMethod* method = GetMethodList().GetCurrentStdMethod();
    if (!method) return 0;
    const uint16_t pos = m_stdBox->GetSelectEntryPos();
    if (pos == SV::LISTBOX_ENTRY_NOTFOUND) return 0;
    const bool withUser = method->HasUserDefined();
    // Packs two values into one number: the position from bit 16 up and the method's user-defined
    // flag below it. Position 2 gives 131072 plus the flag.
    const long param = long(pos) * 65536 + (method->GetFlags() & CaliStdMethod::USER_DEFINED);
    if (m_cali->QueryChange(2, m_stdBox->GetSelectEntry(), param)) {
        UpdatePanel();
        return 0;
    }
    const bool userDefined = withUser && pos == 0;
    if (c->GetStdCount() == 0 || userDefined) {
        // "user defined" keeps the standards set, but offers no list's
        // values to assign from.
        c->SetStdInfoList(StdValueList());
    } else {
        m_cali->ClearCalibration();
        SendCalibrationMessage(m_control->CaliId(), CaliCtl::MSG_STDS_CLEARED, GetData());
    }
    // "User defined" takes up position 0 without being a list, so the positions behind it are one
    // too high. With it, position 3 becomes list 2 and position 0 becomes -1, meaning no list;
    // without it, position 3 is list 3.
    method->SetCurrentIndex(short(withUser ? int(pos) - 1 : int(pos)));
    SetCalibrationParameterToData(m_cali, m_control->CaliId(), GetMethodList());
    UpdatePanel();
    return 1;
}

int32_t PanelCaliStd::SelectValueHdl(SV::ListBox*)
{
    const uint16_t pos = m_valueBox->GetSelectEntryPos();
    if (pos == SV::LISTBOX_ENTRY_NOTFOUND) return 1;
    // With a calibration the position belongs to the evaluation. Without one it is kept in the
    // method's list, and InitData hands that index on when it fills a calibration.
    if (m_cali && m_cali->GetCalibration(0))
        m_cali->SetStdInfoListIndex(pos);
    else if (CaliStdValueList* list = GetMethodList().GetCurrentStdValueList())
        list->SetCurrentIndex(pos);
    return 1;
}

// Moves the position in the calibration's own list forward and lets the box follow. At the end the
// list stays on its last value and the result is false, for which CaliCtl::GetNextValue beeps.
bool PanelCaliStd::GetNextValue(double& value)
{
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (!c || !c->GetStdInfoList().GetNextValue(value)) return false;
    m_valueBox->SelectEntry(c->GetStdInfoValueText(c->GetStdInfoList().GetCurrentIndex()));
    return true;
}

// values is emptied first, so a caller does not see old content after a failure. current may be -1
// when no value is selected.
bool PanelCaliStd::GetValueList(std::vector<double>& values, int& current)
{
    values.clear();
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (!c) return false;
    values = c->GetStdInfoList().GetValues();
    current = c->GetStdInfoList().GetCurrentIndex();
    return !values.empty();
}

void PanelCaliStd::InvalidateCaliBox(int canAssign, int canDelete)
{
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (!c) {
        m_toolBox->Disable();
        return;
    }
    m_toolBox->Enable();
    // Assigning takes its value from the list and so needs one that is not empty. Entering a
    // standard does not depend on it and is enabled by canAssign alone.
    const bool values = !c->GetStdInfoList().IsEmpty();
    m_toolBox->EnableItem(CaliCtl::CMD_DELETE_STDS, canDelete != 0);
    m_toolBox->EnableItem(CaliCtl::CMD_ASSIGN_STD, canAssign != 0 && values);
    m_toolBox->EnableItem(CaliCtl::CMD_ASSIGN_STD_LIST, canAssign != 0 && values);
    m_toolBox->EnableItem(CaliCtl::CMD_ENTER_STD, canAssign != 0);
}

void PanelCaliStd::AddItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    for (SV::Window* w : std::initializer_list<SV::Window*>{m_caption, m_methodBox, m_stdBox,
                                                            m_valueBox, m_toolBox})
        menu->AddPanelItem(this, w);
}

// Must name the same windows as AddItems; one missing here would stay in the menu window.
void PanelCaliStd::RemoveItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    for (SV::Window* w : std::initializer_list<SV::Window*>{m_caption, m_methodBox, m_stdBox,
                                                            m_valueBox, m_toolBox})
        menu->RemoveItem(w);
}

// --- CaliViewCtl -----------------------------------------------------------------------

CaliViewCtl::CaliViewCtl(SV::Window* parent, const SV::ResId& resId)
    : CoordinateAxes(0x25552555), SV::Window(parent, resId)
{
}

CaliViewCtl::~CaliViewCtl() = default;

// Prepares the axes for painting and returns the range of the data. Without a calibration graph it
// leaves axes without text and an empty rectangle, so Paint can still draw a frame.
DRectangle CaliViewCtl::MapInit()
{
    if (!m_cali) {
        SetAllFlags(0x25452545);
        SetXAxis(SV::String(), SV::String(), 1, 1.0);
        SetYAxis(SV::String(), SV::String(), 1, 1.0);
        return DRectangle(0, 0, 0, 0);
    }
    // Copies the graph's axis settings into this view, so the changes below stay in the view and
    // do not reach the document. They must come after the copy, which would overwrite them.
    CoordinateAxes::operator=(static_cast<const CoordinateAxes&>(*m_cali));
    SetCoordMode(MODE_MULTIPLE);
    SetXAxis(SV::String(), m_cali->GetXUnit(), short(m_cali->GetXUnitFactor()), 1.0);
    SetYAxis(SV::String(), m_cali->GetYUnit(), short(m_cali->GetYUnitFactor()), 1.0);
    SetAllFlags(0x25452545);
    ClearMapFlags(-1);
    // Holds one entry for each calibration, in the graph's order, telling CoordInit which of them
    // are selected.
    std::vector<bool> shown;
    for (const auto& c : m_cali->GetCalibrations())
        shown.push_back(c->IsSelected());
    CoordinateAxes::CoordInit(shown);
    return m_cali->GetDataRect(this);
}

void CaliViewCtl::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    using Rect = SV::T_RECTANGLE<short>;
    // The corners are inclusive pixels, so a width of 200 gives 0 to 199. A size of zero gives an
    // empty rectangle rather than a right edge of -1.
    const Rect view(0, 0, size.Width() > 0 ? short(size.Width() - 1) : Rect::EMPTY,
                    size.Height() > 0 ? short(size.Height() - 1) : Rect::EMPTY);
    const DRectangle data = MapInit();
    // Has to follow MapInit, which sets the flags anew at each paint. The mask turns 0x25452545
    // into 0x24452445, clearing bit 0x0100 in both halves.
    SetAllFlags(GetAllFlags() & 0x34FF74FF);
    // The class name is required here: this class's own MapInit hides the one of the base class.
    CoordinateAxes::MapInit(this, data, view, 0, 0);
    if (XPen::IsInitialised()) Draw(this, XPen::GetPens(XPEN_DEFAULT_6));
    if (!m_cali) return;
    // Drawn after the axes, so that curves and standards lie on top of them; within a calibration
    // the standards come after the curve.
    for (const auto& c : m_cali->GetCalibrations()) {
        c->DrawGraph(this, GetMap(), SharedPen(XPEN_DEFAULT_0));
        c->DrawStd(this, GetMap(), SharedPen(XPEN_MAGENTA_5), 3);
    }
}

// A right click opens the owner's menu, which needs the position in screen coordinates. A double
// click runs the command given with SetOwner, for the equation panel CMD_SHOW_DOCUMENT.
void CaliViewCtl::MouseButtonDown(const SV::MouseEvent& event)
{
    if (!m_owner) return;
    if (event.IsRight()) {
        m_owner->BackMenu(4101, OutputToScreenPixel(event.GetPosPixel()));
        return;
    }
    if (event.GetClicks() >= 2) m_owner->Command(m_command);
}

// --- PanelCaliEquation -------------------------------------------------------------------

PanelCaliEquation::PanelCaliEquation(CaliCtl* control, const SV::ResId& resId)
    : CaliCtlPanelWindow(control, resId)
{
    // The ids count separately for each kind of control: 1 stands for a text, a list box, a check
    // box and the view alike.
    Controls().OpenRecord(control->GetWindow(), resId);
    m_caption = Controls().Add<SV::FixedText>(1);
    m_equationBox = Controls().Add<SV::ListBox>(1);
    m_option = Controls().Add<SV::CheckBox>(1);
    m_weighted = Controls().Add<SV::CheckBox>(2);
    m_weightBox = Controls().Add<SV::ListBox>(2);
    m_view = Controls().Add<CaliViewCtl>(1);
    m_warn = Controls().Add<SV::FixedText>(3);
    Controls().EndRecord();
    m_view->SetOwner(control, CaliCtl::CMD_SHOW_DOCUMENT);
    m_equationBox->ChangeSelectHdl(LINK(this, PanelCaliEquation, SelectEquationHdl));
    m_option->ChangeClickHdl(LINK(this, PanelCaliEquation, SelectForceZeroHdl));
    m_weighted->ChangeClickHdl(LINK(this, PanelCaliEquation, SelectWeightReciprocalHdl));
    m_weightBox->ChangeSelectHdl(LINK(this, PanelCaliEquation, SelectWeightHdl));
    m_weightBox->Clear();
    // The order of the entries carries meaning: SelectWeightHdl passes the position on as the
    // weight, and SetOptions turns it back into a position. A new entry belongs at the end.
    m_weightBox->InsertEntry(SV::String("1/X"));
    m_weightBox->InsertEntry(SV::String("1/X\xB2"));
    if (const CaliStdMethod* method = GetMethodList().GetCurrentStdMethod())
        method->FillEquationBox(m_equationBox, method->WithNoEquation());
    else
        m_equationBox->Clear();
}

PanelCaliEquation::~PanelCaliEquation() = default;

void PanelCaliEquation::ActivateData(XData* data)
{
    m_cali = data ? static_cast<CaliGraphData*>(data->GetData(m_control->CaliId())) : nullptr;
    // A graph without a first calibration counts as no graph, so the view and the base class are
    // both given null.
    if (m_cali && !m_cali->GetCalibration(0)) m_cali = nullptr;
    m_view->SetCaliData(m_cali);
    CtlPanelWindow::ActivateData(m_cali ? data : nullptr);
}

// Lists the equations the method offers, in the order of their ids, and selects the method's own.
// UpdatePanel then selects the calibration's equation over it.
void PanelCaliEquation::FillEquationBox()
{
    m_equationBox->Clear();
    const CaliStdMethod* method = GetMethodList().GetCurrentStdMethod();
    if (!method) return;
    for (short id = EquationPool::EQUATION_FIRST; id <= EquationPool::EQUATION_LAST; ++id)
        if (method->HasEquation(id)) m_equationBox->InsertEntry(EquationPool::GetNameById(id));
    m_equationBox->SelectEntry(method->GetEquationName());
}

// Shows the controls that fit both the module's flags and the equation. UpdatePanel passes false
// for clearHandler and InvalidateView passes true, which also resets the text, the handler and the
// weight check of hidden controls.
void PanelCaliEquation::SetOptions(const EquationInfo* info, bool clearHandler)
{
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    const int32_t options = c ? c->GetEquationParam().GetFlags() : 0;
    // The option box: a linear fit before the origin.
    if (!HasFlag(CaliCtl::FLAG_OPTION_BOX)) {
        m_option->Disable();
        m_option->Hide();
    } else if (info && info->CanForceLinear()) {
        m_option->Show();
        m_option->Enable();
        m_option->SetText(SV::String(kLinear));
        // Text, handler and check state change together; with the handler left behind, a click on
        // "linear fit" would set the origin flag. An equation that allows both options shows the
        // linear one, as it is tested first.
        m_option->ChangeClickHdl(LINK(this, PanelCaliEquation, SelectForceLinearHdl));
        m_option->Check((options & EQUATION_FORCE_LINEAR) != 0);
    } else if (info && info->CanForceZero()) {
        m_option->Show();
        m_option->Enable();
        m_option->SetText(SV::String(kOrigin));
        m_option->ChangeClickHdl(LINK(this, PanelCaliEquation, SelectForceZeroHdl));
        m_option->Check((options & EQUATION_FORCE_ZERO) != 0);
    } else {
        m_option->Check(false);
        m_option->Disable();
        m_option->Hide();
        if (clearHandler) {
            m_option->SetText(SV::String(kOrigin));
            // An empty link, so the hidden box has no handler until SetOptions sets one again.
            m_option->ChangeClickHdl(SV::Link());
        }
    }
    // The weighting.
    if (HasFlag(CaliCtl::FLAG_WEIGHTS) && info && info->CanWeight()) {
        m_weighted->Show();
        m_weighted->Enable();
        m_weightBox->Show();
        // Without a calibration options is 0, so the branch that reads the weight through c is
        // entered only when c exists.
        if (options & EQUATION_WEIGHTED) {
            m_weighted->Check(true);
            m_weightBox->Enable();
            // Weight 1 selects 1/X squared; other values select 1/X.
            m_weightBox->SelectEntryPos(uint16_t(c->GetEquationParam().GetWeight() == 1 ? 1 : 0));
        } else {
            m_weighted->Check(false);
            m_weightBox->Disable();
            m_weightBox->SetNoSelection();
        }
    } else {
        m_weighted->Hide();
        m_weighted->Disable();
        if (clearHandler) m_weighted->Check(false);
        m_weightBox->Hide();
        m_weightBox->Disable();
    }
}

// Refills the whole panel from the method and the calibration. InvalidateView is the lighter way,
// used for calibration messages, and leaves the equation box alone.
void PanelCaliEquation::UpdatePanel()
{
    FillEquationBox();
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (c) {
        const EquationInfo* info = EquationPool::GetEquation(c->GetEquationParam().GetEquationId());
        // If the pool does not know the stored id, the box keeps the method's equation that
        // FillEquationBox selected.
        if (info) m_equationBox->SelectEntry(SV::String(info->GetName()));
        SetOptions(info, false);
        ArrangeControls();
    } else {
        m_equationBox->SetNoSelection();
        // Without a calibration the controls the module offers stay visible but disabled, so the
        // panel still shows what it can do.
        if (HasFlag(CaliCtl::FLAG_OPTION_BOX)) {
            m_option->Show();
            m_option->SetText(SV::String(kOrigin));
            m_option->Check(false);
            m_option->Disable();
        }
        if (HasFlag(CaliCtl::FLAG_WEIGHTS)) {
            m_weighted->Show();
            m_weighted->Check(false);
            m_weighted->Disable();
            m_weightBox->Show();
            m_weightBox->Disable();
            m_weightBox->SetNoSelection();
        }
    }
    m_view->Invalidate();
    InvalidateWarn();
}

// Called through CaliCtl::InvalidateCaliView when a calibration message arrives. It also puts the
// check boxes back after a refused change, since SetOptions reads the stored flags.
void PanelCaliEquation::InvalidateView()
{
    const auto c = m_cali ? m_cali->GetCalibration(0) : nullptr;
    if (c) {
        SetOptions(c->GetEquationInfo(), true);
    } else {
        m_option->Check(false);
        m_option->Disable();
        m_weighted->Check(false);
        m_weighted->Disable();
        m_weightBox->Disable();
        m_weightBox->SetNoSelection();
    }
    ArrangeControls();
    InvalidateWarn();
    m_view->Invalidate();
}

// Puts the weighting row right below the option box, or in its place when that box is hidden. With
// the option at y 40 and 12 pixels high, the row goes to y 52, or to 40 if hidden. The option box
// itself does not move, so repeated calls give the same result. Call it after SetOptions, which
// decides what is visible.
void PanelCaliEquation::ArrangeControls()
{
    if (!m_weighted->IsVisible()) return;
    const SV::T_POINT<short> option = m_option->GetPosPixel();
    SV::T_POINT<short> weighted = m_weighted->GetPosPixel();
    if (m_option->IsVisible())
        weighted =
            SV::T_POINT<short>(weighted.X(), short(option.Y() + m_option->GetSizePixel().Height()));
    else
        weighted = option;
    m_weighted->SetPosPixel(weighted);
    m_weightBox->SetPosPixel(SV::T_POINT<short>(m_weightBox->GetPosPixel().X(), weighted.Y()));
}

void PanelCaliEquation::InvalidateWarn()
{
    if (!m_cali || !m_cali->GetCalibration(0)) {
        SetWarnText(SV::String(), SV::String());
        return;
    }
    // The text speaks of one calibration, so with several in the graph it is left as it is.
    if (m_cali->GetCount() > 1) return;
    const Calibration& c = *m_cali->GetCalibration(0);
    SV::String info, warnings;
    const double r = c.GetCorrelation();
    if (HasFlag(CaliCtl::FLAG_CORRELATION) && r > 0)
        info += CNumber::Printf("Coeff. of Determ. r\xB2 = %.6lf\n", r);
    double x = 0;
    // Skipped when the curve is forced through the origin. The conditions are tested in order, so
    // Calibrate runs only if the module wants the intercept; its result 0 marks x as usable.
    if (HasFlag(CaliCtl::FLAG_INTERCEPT) && !c.GetEquationParam().HasFlags(EQUATION_FORCE_ZERO) &&
        c.Calibrate(0, x) == 0)
        info += CNumber::Printf("Intercept x = %.4lf\n", x);
    if (HasFlag(CaliCtl::FLAG_ACCURACY) && c.HasAllFlags(CALI_FLAG_ACCURACY_INSUFFICIENT))
        warnings += "\n  accuracy insufficient";
    if (HasFlag(CaliCtl::FLAG_MONOTONY) && c.HasAllFlags(CALI_FLAG_NOT_MONOTONE))
        warnings += "\n  standard not monoton";
    if (HasFlag(CaliCtl::FLAG_CORRELATION) && c.HasAllFlags(CALI_FLAG_CORRELATION_INSUFFICIENT))
        warnings += "\n  correlation insufficient";
    if (HasFlag(CaliCtl::FLAG_BACKGROUND)) {
        // Only one background warning appears: "not determined" takes the place of "not completed"
        // when both flags are set.
        if (c.HasAllFlags(CALI_FLAG_BKG_NOT_DETERMINED))
            warnings += "\n  bkg not determined";
        else if (c.HasAllFlags(CALI_FLAG_BKG_NOT_COMPLETED))
            warnings += "\n  bkg not completed";
    }
    SetWarnText(info, warnings);
}

// The information lines end with a line break and each warning begins with one, so the parts join
// without further separators, for example "Warning:" followed by "accuracy insufficient" on its
// own line. With no text at all the field is hidden.
void PanelCaliEquation::SetWarnText(const SV::String& information, const SV::String& warnings)
{
    SV::String text = information;
    if (!warnings.IsEmpty()) text += "Warning:" + warnings;
    if (text.IsEmpty()) {
        m_warn->Hide();
        return;
    }
    m_warn->SetText(text);
    m_warn->Show();
}

int32_t PanelCaliEquation::SelectEquationHdl(SV::ListBox*)
{
    XData* data = GetData();
    if (!m_cali || !data) return 1;
    const short id = EquationPool::GetIdByName(m_equationBox->GetSelectEntry());
    SetEquationIdCommand command(*data, m_cali, m_control->CaliId(), 0, id);
    // The message sent by the command refreshes the options and the view but not the equation box,
    // so the whole panel is updated after a successful change.
    if (command.Do()) UpdatePanel();
    return 1;
}

// Passes the state of the box as the new flag. The panel is not updated here: the command sends
// MSG_EQUATION_CHANGED, and CaliCtl::ReceiveMessage answers it with InvalidateView.
int32_t PanelCaliEquation::SelectForceZeroHdl(SV::CheckBox*)
{
    XData* data = GetData();
    if (!m_cali || !data) return 1;
    SetEquationFlagsCommand(*data, m_cali, m_control->CaliId(), 0, EQUATION_FORCE_ZERO,
                            m_option->IsChecked())
        .Do();
    return 1;
}

// The handler SetOptions installs on the same check box when the equation allows a linear fit; it
// differs from SelectForceZeroHdl in the flag it sets.
int32_t PanelCaliEquation::SelectForceLinearHdl(SV::CheckBox*)
{
    XData* data = GetData();
    if (!m_cali || !data) return 1;
    SetEquationFlagsCommand(*data, m_cali, m_control->CaliId(), 0, EQUATION_FORCE_LINEAR,
                            m_option->IsChecked())
        .Do();
    return 1;
}

// Switches weighting on or off and leaves the weight itself as it is. The refresh after the
// message then enables the weight box or disables it and removes its selection.
int32_t PanelCaliEquation::SelectWeightReciprocalHdl(SV::CheckBox*)
{
    XData* data = GetData();
    if (!m_cali || !data) return 1;
    SetEquationFlagsCommand(*data, m_cali, m_control->CaliId(), 0, EQUATION_WEIGHTED,
                            m_weighted->IsChecked())
        .Do();
    return 1;
}

int32_t PanelCaliEquation::SelectWeightHdl(SV::ListBox*)
{
    XData* data = GetData();
    if (!m_cali || !data) return 1;
    const uint16_t pos = m_weightBox->GetSelectEntryPos();
    // Without a selection there is no position to use as a weight, so no command is made.
    if (pos == SV::LISTBOX_ENTRY_NOTFOUND) return 1;
    SetEquationWeightCommand(*data, m_cali, m_control->CaliId(), 0, short(pos)).Do();
    return 1;
}

void PanelCaliEquation::AddItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    for (SV::Window* w : std::initializer_list<SV::Window*>{m_caption, m_equationBox, m_view})
        menu->AddPanelItem(this, w);
}

// Has to match the windows in AddItems, as in PanelCaliStd.
void PanelCaliEquation::RemoveItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    for (SV::Window* w : std::initializer_list<SV::Window*>{m_caption, m_equationBox, m_view})
        menu->RemoveItem(w);
}
