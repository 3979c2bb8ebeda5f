// The edit cycle of the evaluation's array: overlays and editors are made
// here, and accepted overlays are taken back into the grid.
#include "array/display/array_overlays.h"
#include "array/display/grid_editors.h"
#include "array/display/grid_template_overlay.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_template_data.h"
#include "array/grid/grid_visitors.h"
#include "base/geometry/rounding.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_output.h"
#include "overlay/core/overlay_event.h"

#include <cmath>

namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// An editor started in a mode and linked to the window; destroyed when it
// does not start.
bool StartEditor(XOverlayEditor* editor, const EventLink& link, OvrEditMode mode, XDocWin* window)
{
    // Takes over the editor. When Start refuses, the editor is deleted here, so a caller may not
    // use its pointer after a false result.
    if (!editor) return false;
    if (!editor->Start(link, mode)) {
        delete editor;
        return false;
    }
    // Done after a successful start, so no link is made for an editor about to be deleted.
    editor->LinkDragHandler(window);
    return true;
}

// The four outline corners, read before the outline is carried into the
// matrix.
void OutlineCorners(const FieldMatrixOverlay& overlay, GridEntry::Point corners[4])
{
    for (uint32_t i = 0; i < 4; ++i)
        corners[i] = overlay.GetEdge(i);
}

// The unit of an output's pixel size: millimetres in both directions.
ResUnit OutputResolution(const XOutput& output)
{
    return ResUnit(XUNIT_MM, output.GetPixelSize(), output.GetPixelSize());
}

DSize RectSize(const LRect& r)
{
    if (r.IsEmpty()) return DSize(0, 0);
    // Both edges belong to the rectangle, hence the + 1: left 0 and right 99 give a width of 100.
    // Converting before subtracting keeps extreme coordinates from overflowing int32_t.
    return DSize(double(r.Right()) - r.Left() + 1, double(r.Bottom()) - r.Top() + 1);
}

} // namespace

double GridData::PixelSizeInMillimetres(const ResUnit& unit)
{
    if (!XUnit::IsDistanceUnit(unit.GetUnit()) || unit.GetWidth() <= 0) return 0.0;
    // An image's resolution keeps its pixel size in millimetres whatever
    // unit it is shown in (the unit only names how lengths are shown), also
    // in pixels; pixels of 1 x 1 are the unit of an image without one.
    if (unit.GetUnit() == XUNIT_PIXEL && unit.GetWidth() == 1.0 && unit.GetHeight() == 1.0)
        return 0.0;
    const double mm = unit.GetWidth();
    // NaN passes the width test above, because comparing it with 0 is false; isfinite stops it
    // here, along with infinity. XUNIT_IMPOSSIBLE itself is already out of range.
    return std::isfinite(mm) && mm > 0 && mm < XUNIT_IMPOSSIBLE ? mm : 0.0;
}

bool GridData::EditFrame(XOutput& output, const EventLink& link, XDocWin* window)
{
    // The cast gives null both for a field without an entry and for an entry of another kind. Null
    // is allowed here: the frame then starts in OVREDIT_CREATE_DRAG and is drawn by hand, while an
    // existing matrix is edited by its edges.
    std::shared_ptr<GridFieldMatrix> matrix =
        std::dynamic_pointer_cast<GridFieldMatrix>(GetField().GetEntry());
    auto overlay = std::make_shared<GridFrameOverlay>(matrix, m_frame);
    overlay->recalcBounds();
    return StartEditor(new GridFrameEditor(output, overlay), link,
                       matrix ? OVREDIT_EDGES : OVREDIT_CREATE_DRAG, window);
}

bool GridData::EditLattice(XOutput& output, const EventLink& link, XDocWin* window)
{
    std::shared_ptr<GridFieldMatrix> matrix =
        std::dynamic_pointer_cast<GridFieldMatrix>(GetField().GetEntry());
    if (!matrix) return false;
    if (m_lattice) m_fieldList.AddEntry(m_lattice);
    m_fieldList.Check();
    FieldMatrixInfoList used;
    AddFieldMatrixInfoVisitor collect(used, false, 2);
    Accept(collect);
    auto overlay = std::make_shared<GridLatticeOverlay>(matrix, m_fieldList, used);
    overlay->recalcBounds();
    return StartEditor(new GridLatticeEditor(output, overlay), link, OVREDIT_EDGES, window);
}

bool GridData::EditSpotting(XOutput& output, const EventLink& link, XDocWin* window,
                            const ResUnit* master)
{
    std::shared_ptr<GridFieldMatrix> matrix =
        std::dynamic_pointer_cast<GridFieldMatrix>(GetField().GetEntry());
    if (!matrix) return false;
    if (m_spotting) {
        if (master) {
            // A copy: a description shared with the grid's spotting
            // matrices keeps its resolution until the edit is accepted.
            auto copy = std::make_shared<SpottingMatrixInfo>(*m_spotting);
            // The copy is given the original's id, so both stand for the same description, and it
            // goes into the list below in place of the original.
            copy->SetId(m_spotting->GetId());
            copy->SetResUnit(*master);
            m_spotting = copy;
        }
        m_spottingList.AddEntry(m_spotting);
    }
    m_spottingList.Check();
    SpottingMatrixInfoList used;
    AddSpottingMatrixInfoVisitor collect(used, false);
    Accept(collect);
    auto overlay = std::make_shared<GridSpottingOverlay>(matrix, m_spottingList, used);
    overlay->recalcBounds();
    return StartEditor(new GridSpottingEditor(output, overlay), link, OVREDIT_EDGES, window);
}

bool GridData::EditTemplate(XOutput& output, const EventLink& link, XDocWin* window)
{
    if (!GetFieldMatrix()) return false;
    // A deep clone: orienting and rescaling the template must not reach the
    // grid's entries.
    auto array = std::static_pointer_cast<GridArray>(Clone(nullptr, nullptr, true));
    if (!array) return false;
    array->SelectAll();
    auto overlay = std::make_shared<GridTemplateOverlay>(array, 1);
    auto* editor = new GridTemplateEditor(output, overlay);
    // Rescaling from the grid's resolution to the output's comes before turning, which is given
    // the size of the output's full data rectangle.
    overlay->ApplyResolution(GetResUnit(), OutputResolution(output), true);
    overlay->OrientTemplate(0, output.GetRotOp(), RectSize(output.GetFullDataRect()), true);
    // The editor was built before the overlay was rescaled and turned, so it is given the overlay
    // again to take up the new placement.
    editor->SetEditedOverlay(overlay);
    (void)editor->Start(link, OVREDIT_CREATE);
    editor->LinkDragHandler(window);
    return true;
}

// A frame replaces the grid's matrix and returns early; lattice, spotting and align share the
// steps after the switch. False means that the data is no field matrix overlay or is of a type not
// handled here.
bool GridData::DataChanged(XOverlayData& data)
{
    auto* overlay = dynamic_cast<FieldMatrixOverlay*>(&data);
    if (!overlay) return false;
    Point corners[4];
    OutlineCorners(*overlay, corners);
    overlay->TransformOverlay();
    const std::shared_ptr<GridFieldMatrix> m = overlay->GetFieldMatrix();
    switch (overlay->GetType()) {
    case OVRTYPE_ARRAY_FRAME: {
        auto* frame = static_cast<GridFrameOverlay*>(overlay);
        GetField().SetEdges(corners);
        SetGridName(SV::String("user defined"));
        GetField().ClearFlags(EMPTY);
        GetField().SetEntry(m);
        ReportParameter report = GetReportParameter();
        report.SetOptions(uint16_t(report.GetOptions() & 0xFF00));
        SetReportParameter(report);
        SetGlobalOrientation(frame->GetGlobalOrientation());
        if (m) {
            Point outer[4];
            for (int i = 0; i < 4; ++i)
                outer[i] = GetField().GetEdges()[i];
            if (m->GetSelBound(0, outer, true, true)) GetField().SetEdges(outer);
        }
        InitGrid(15);
        // Remembered for the next EditFrame, which builds its overlay from m_frame.
        if (frame->GetFieldMatrixInfo()) m_frame = frame->GetFieldMatrixInfo();
        return true;
    }
    case OVRTYPE_ARRAY_LATTICE:
        if (auto info = static_cast<GridLatticeOverlay*>(overlay)->GetFieldMatrixInfo())
            m_lattice = info;
        break;
    case OVRTYPE_ARRAY_SPOTTING: {
        if (auto info = static_cast<GridSpottingOverlay*>(overlay)->GetSpottingMatrixInfo())
            m_spotting = info;
        if (m_spotting) {
            // The slide settings in micrometres of the spot; without a
            // resolution in a length unit, its pixels.
            const short d = m_spotting->GetSpotDiameter();
            const double p = PixelSizeInMillimetres(GetResUnit());
            // Pixels times millimetres per pixel times 1000 gives micrometres: a spot of 12 pixels
            // at 0.01 mm gives 120, with a maximum of 180 and a minimum of 30. Without a usable
            // pixel size, 10 pixels give 10, 15 and 2, because the minimum is cut off, not
            // rounded.
            const int32_t e = p > 0 ? GeometryRounding::RoundHalfAway(d * 1000.0 * p) : int32_t(d);
            SlideAlignmentParameter slide = GetSlideAlignmentParameter();
            slide.SetSpotDiameter(e);
            slide.SetMaxDiameter(GeometryRounding::RoundHalfAway(1.5 * e));
            slide.SetMinDiameter(int32_t(0.25 * e));
            SetSlideAlignmentParameter(slide);
        }
        break;
    }
    case OVRTYPE_ARRAY_ALIGN:
        break;
    default:
        return false;
    }
    GridFieldMatrix* matrix = GetFieldMatrix();
    // An overlay that worked on its own matrix has the contents assigned into the grid's matrix,
    // so the entry object stays the same one. If both are the same object, the edit is already in
    // the grid.
    if (matrix && m && matrix != m.get()) {
        *matrix = *m;
        Point outer[4];
        for (int i = 0; i < 4; ++i)
            outer[i] = GetField().GetEdges()[i];
        if (m->GetSelBound(1, outer, true, true)) GetField().SetEdges(outer);
        InitGrid(15);
    }
    const GridDotPredicate integrated = &GridDot::IsIntegrated;
    // Background and normalised values are kept only while every dot is integrated: 96 dots with
    // 95 integrated clear them, 96 with 96 do not.
    if (GetEntryCount(3, 0) != CountDotsWithProperty(integrated))
        ClearDotValues(&GridDot::ClearBkgAndNormalized, true);
    return true;
}

// Accepts a placed template or align overlay; other types are refused. A template replaces the
// grid's contents through Copy, an align overlay the matrix, the corners and the name.
bool GridData::AcceptData(XOverlayData& data, bool keep)
{
    auto* overlay = dynamic_cast<FieldMatrixOverlay*>(&data);
    if (!overlay) return false;
    Point corners[4];
    OutlineCorners(*overlay, corners);
    // The placement lives in the outline until here: the entries follow it,
    // not only the root's corners. An outline already carried into the
    // entries (all corners alike) leaves the corners to the entries.
    const bool placed = !overlay->GetEdgeForm().IsIdentity();
    const bool outline =
        !(corners[0] == corners[1] && corners[0] == corners[2] && corners[0] == corners[3]);
    if (overlay->GetType() == OVRTYPE_ARRAY_TEMPLATE) {
        auto* templ = static_cast<GridTemplateOverlay*>(overlay);
        const std::shared_ptr<GridArray> t = templ->GetArray();
        if (!t) return false;
        // Carries the placement into the entries before they are copied; corners was filled
        // beforehand and still holds the outline.
        if (placed) templ->TransformOverlay();
        // Whatever is to survive from this grid goes into the template first, because Copy below
        // overwrites the grid with it: the channel count, the channel names and, where the
        // condition below holds, the resolution.
        t->SetChannels(GetChannels());
        for (short c = 0; c < GetChannels(); ++c)
            t->GetChannelInfo(c).SetName(GetChannelInfo(c).GetName());
        // The grid keeps its image's resolution; a grid without one takes
        // the pixel size the placement was given.
        if (PixelSizeInMillimetres(GetResUnit()) > 0 ||
            !(PixelSizeInMillimetres(t->GetResUnit()) > 0))
            t->SetResUnit(GetResUnit());
        Copy(*t);
        // Set after Copy, which would otherwise replace these corners with the template's.
        if (outline) GetField().SetEdges(corners);
        InitGrid(15);
        ClearDotValues(&GridDot::ClearCalculated, true);
        m_spottingList.ClearLocalInfo();
        AddFlags(EMPTY);
        return true;
    }
    if (overlay->GetType() != OVRTYPE_ARRAY_ALIGN) return false;
    if (placed) overlay->TransformOverlay();
    const std::shared_ptr<GridFieldMatrix> m = overlay->GetFieldMatrix();
    if (!m) return false;
    if (outline) {
        GetField().SetEdges(corners);
    } else {
        // With no usable outline, the corners are derived from the entries; if GetSelBound fails,
        // the present ones stay.
        Point outer[4];
        for (int i = 0; i < 4; ++i)
            outer[i] = GetField().GetEdges()[i];
        if (m->GetSelBound(0, outer, true, true)) GetField().SetEdges(outer);
    }
    SetGridName(static_cast<GridAlignOverlay*>(overlay)->GetGridName());
    GetField().ClearFlags(EMPTY);
    // With keep, the overlay retains its matrix for further use and the grid gets a clone; without
    // it, grid and overlay share one matrix from here on.
    if (keep)
        GetField().SetEntry(m->Clone(nullptr, nullptr, false));
    else
        GetField().SetEntry(m);
    InitGrid(15);
    if (!keep) m_spottingList.ClearLocalInfo();
    return true;
}

// level is an output: after a full removal it is 0, after a partial one it is counted down from
// the overlay's level to one that still exists.
bool GridData::DeleteData(XOverlayData& data, short& level)
{
    auto* overlay = dynamic_cast<FieldMatrixOverlay*>(&data);
    if (!overlay) return false;
    const OvrType type = overlay->GetType();
    GridFieldMatrix* matrix = GetFieldMatrix();
    if (type == OVRTYPE_ARRAY_TEMPLATE) {
        // Compared by address: a template is removed only if it shows this grid's own matrix and
        // not a clone of it.
        if (!matrix || overlay->GetFieldMatrix().get() != matrix) return false;
        matrix->InitGrid(16, 0, nullptr, nullptr);
        GetField().SetEntry(nullptr);
    } else if (type == OVRTYPE_ARRAY_FRAME || type == OVRTYPE_ARRAY_ALIGN) {
        level = overlay->GetLevel();
        if (level > 1) {
            if (!matrix || !overlay->GetFieldMatrix()) return false;
            DeleteEntriesCompanionVisitor remove(level, false);
            const int32_t removed = matrix->Accept(remove, overlay->GetFieldMatrix().get());
            InitGrid(15);
            // After the last entry of a level has gone, the level falls to one that still exists:
            // from 3 to 2 if no level 3 is left. At 0 the loop ends in any case.
            while (level > 0 && !HasLevel(level, true))
                --level;
            return removed > 0;
        }
        if (overlay->GetFieldMatrix()) overlay->GetFieldMatrix()->InitGrid(16, 0, nullptr, nullptr);
        GetField().SetEntry(nullptr);
    } else {
        return false;
    }
    GetField().AddFlags(EMPTY);
    ClearFlags(EMPTY);
    InitGrid(15);
    level = 0;
    return true;
}

bool GridData::CopySelected(short level, std::vector<std::shared_ptr<XOverlayData>>& out,
                            bool clone)
{
    std::shared_ptr<GridFieldMatrix> matrix =
        std::dynamic_pointer_cast<GridFieldMatrix>(GetField().GetEntry());
    if (!matrix || !matrix->IsSelected()) return false;
    std::shared_ptr<GridFieldMatrix> source = matrix;
    // Without clone the overlay shares the grid's matrix, and editing the overlay changes the grid
    // directly.
    if (clone) {
        source = std::static_pointer_cast<GridFieldMatrix>(matrix->Clone(nullptr, nullptr, false));
        if (!source) return false;
    }
    std::shared_ptr<GridAlignOverlay> overlay;
    // GridDotOverlay is for a single dot, so the level must be 3 and exactly one dot selected; two
    // selected dots give a GridAlignOverlay.
    if (level == 3 && SelCount(3) == 1)
        overlay = std::make_shared<GridDotOverlay>(source, level, OVRTYPE_ARRAY_ALIGN);
    else
        overlay = std::make_shared<GridAlignOverlay>(source, level, OVRTYPE_ARRAY_ALIGN);
    overlay->SetGridName(GetGridName());
    out.push_back(overlay);
    return true;
}

bool GridData::DuplicateSelected(std::vector<std::shared_ptr<XOverlayData>>& out)
{
    const std::shared_ptr<GridRefEntry>& child = GetField().GetEntry();
    if (!child || !child->IsSelected()) return false;
    auto array = std::static_pointer_cast<GridArray>(Clone(nullptr, nullptr, true));
    if (!array) return false;
    out.push_back(std::make_shared<GridTemplateOverlay>(array, 1));
    return true;
}

bool GridData::CopyTemplate(const SV::String& name, std::vector<std::shared_ptr<XOverlayData>>& out,
                            XOutput* output, bool scale)
{
    if (!GetFieldMatrix()) return false;
    // Selects in the grid itself, so its earlier selection is replaced; the clone is then made
    // from the fully selected state.
    SelectAll();
    auto array = std::static_pointer_cast<GridArray>(Clone(nullptr, nullptr, true));
    if (!array) return false;
    auto overlay = std::make_shared<GridTemplateOverlay>(array, 1);
    overlay->SetGridName(name);
    if (output) {
        // Without an output the template keeps the grid's resolution and orientation. With one,
        // the turn starts from m_rotOp, not from 0 as in EditTemplate.
        overlay->ApplyResolution(GetResUnit(), OutputResolution(*output), scale);
        overlay->OrientTemplate(m_rotOp, output->GetRotOp(), RectSize(output->GetRawWorkRect()),
                                scale);
    }
    out.push_back(overlay);
    return true;
}

// ------------------------------------------------------- GridTemplateData

bool GridTemplateData::EditTemplate(XOutput& output, const EventLink& handler, XDocWin* window)
{
    const std::shared_ptr<GridRefEntry>& entry = m_array->GetEntry();
    if (!entry || entry->GetType() != GridEntry::FIELD_MATRIX) return false;
    // A clone: placing the template changes nothing of the record.
    const GridArray record(*m_array);
    auto array = std::static_pointer_cast<GridArray>(record.Clone(nullptr, nullptr, true));
    if (!array || !array->GetFieldMatrix()) return false;
    array->SelectAll();
    auto overlay = std::make_shared<GridTemplateOverlay>(array, 1);
    auto* editor = new GridTemplateEditor(output, overlay);
    // These settings lie in the record beside its array. Writing them on the clone lets them
    // travel with the overlay until AcceptData copies the array into a grid.
    array->SetGridName(m_name);
    array->SetGlobalLabel(m_globalLabel);
    array->SetDrawLabelParameter(m_drawLabel);
    array->SetBackgroundParameter(m_background);
    array->SetNormalisationParameter(m_normalisation);
    array->SetFilterAlignmentParameter(m_filterAlign);
    array->SetQualityParameter(m_quality);
    array->SetReportParameter(m_report);
    overlay->ApplyResolution(m_resolution, OutputResolution(output), true);
    overlay->OrientTemplate(0, output.GetRotOp(), RectSize(output.GetFullDataRect()), true);
    // Set after rescaling and turning, so neither step works on these values.
    array->SetSlideAlignmentParameter(m_slideAlign);
    editor->SetEditedOverlay(overlay);
    editor->MoveOntoImage();
    (void)editor->Start(handler, OVREDIT_CREATE);
    editor->LinkDragHandler(window);
    if (window) window->InvalidateDocWin();
    return true;
}
