/*
 * Keeps the calibrations of a graph as shared pointers and answers questions about them as a
 * group. The setters keep null pointers out, because the counting, clearing and storing loops use
 * every entry unchecked. Callers of GetCalibration share the object held here, so their changes
 * show up in the set.
 */
#include "calcurves/calibration_set.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"

#include <algorithm>

CalibrationSet::CalibrationSet(int count)
{
    Resize(count);
}

CalibrationSet::~CalibrationSet() = default;

std::shared_ptr<Calibration> CalibrationSet::GetCalibration(int i) const
{
    if (i < 0 || i >= GetCount()) return nullptr;
    return m_calibrations[size_t(i)];
}

void CalibrationSet::SetCalibration(int i, std::shared_ptr<Calibration> calibration)
{
    if (i < 0 || i >= GetCount() || !calibration) return;
    m_calibrations[size_t(i)] = std::move(calibration);
}

void CalibrationSet::SetCalibrations(const CalibrationVector& calibrations)
{
    m_calibrations.clear();
    // Null entries are dropped, so later calibrations move to lower indices and the count can be
    // smaller than that of the source.
    for (const auto& c : calibrations)
        if (c) m_calibrations.push_back(c);
}

void CalibrationSet::Resize(int count)
{
    count = std::max(0, count);
    if (count < GetCount()) m_calibrations.resize(size_t(count));
    while (GetCount() < count)
        m_calibrations.push_back(std::make_shared<Calibration>());
}

int CalibrationSet::GetStdCount() const
{
    int n = 0;
    for (const auto& c : m_calibrations)
        n += c->GetStdCount();
    return n;
}

void CalibrationSet::ClearCalibration()
{
    for (const auto& c : m_calibrations)
        c->ClearStd();
}

int CalibrationSet::GetSelectedCalibrationsCount() const
{
    return int(std::count_if(m_calibrations.begin(), m_calibrations.end(),
                             [](const auto& c) { return c->IsSelected(); }));
}

int CalibrationSet::GetFirstSelected() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_calibrations[size_t(i)]->IsSelected()) return i;
    return -1;
}

DRectangle CalibrationSet::GetDataRect() const
{
    bool any = false;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    for (const auto& c : m_calibrations) {
        if (!c->IsSelected()) continue;
        for (int i = 0; i < c->GetStdCount(); ++i) {
            // Starting from 0 rather than from the first standard keeps the origin inside:
            // standards (10, 5) and (20, 8) give left 0, top 8, right 20, bottom 0.
            x0 = std::min(x0, c->GetStdValue(i));
            x1 = std::max(x1, c->GetStdValue(i));
            y0 = std::min(y0, c->GetStdSignal(i));
            y1 = std::max(y1, c->GetStdSignal(i));
            any = true;
        }
    }
    if (!any) return DRectangle(0.0, 1.0, 1.0, 0.0);
    // Standards that all lie at 0 would give a rectangle without width, or without height below;
    // it is widened to 1.
    if (x1 == x0) x1 = x0 + 1.0;
    if (y1 == y0) y1 = y0 + 1.0;
    return DRectangle(x0, y1, x1, y0);
}

void CalibrationSet::Registrate(XLoadList* list, short mode, void*)
{
    for (const auto& c : m_calibrations)
        list->Registrate(101, XLoadList::RegisterLink(c.get(), &Calibration::Registrate));
    // Registered for reading alone, so that saving writes one entry per calibration held.
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        // Every entry after the k-th reaches the last item with the tag: that
        // item makes a further calibration for each.
        list->Registrate(101, XLoadList::RegisterLink([this](XLoadList* l, short m, void* u) {
                             // Growing the vector here moves the shared pointers but not the
                             // Calibration objects, so the links registered above by raw pointer
                             // stay valid.
                             m_calibrations.push_back(std::make_shared<Calibration>());
                             m_calibrations.back()->Registrate(l, m, u);
                         }));
    }
    list->Registrate(102, &m_digits);
}
