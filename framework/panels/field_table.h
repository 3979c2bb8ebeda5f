#pragma once
// The fields of a panel bound to the members of a settings object, one row
// per control: Fill shows the settings in the controls, Take writes the
// controls back, both in the order of the rows. A row names its control,
// how the value converts and the getter and setter: pointers to members
// (&Info::GetPrint, &Info::SetPrint) or callables taking the settings.
//
//     m_fields.Check(m_graphic, &GraphPrintInfo::GetPrint, &GraphPrintInfo::SetPrint)
//         .Radio({{m_landscape, true}, {m_portrait, false}}, false,
//                &GraphPrintInfo::GetLandscape, &GraphPrintInfo::SetLandscape);

#include "base/string_util.h"
#include "gui/numeric_ctl.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace fields {

// A check box that shows the negation of its setting.
enum class Sense
{
    Same,
    Inverted,
};

// What Take does with a number outside the row's limits: clamps it, or
// leaves the setting as it is.
enum class OutOfRange
{
    Clamp,
    Refuse,
};

struct Limits
{
    int32_t min = INT32_MIN;
    int32_t max = INT32_MAX;
    OutOfRange outside = OutOfRange::Clamp;
};

// One radio button of a group and the value it stands for.
struct RadioChoice
{
    SV::RadioButton* button;
    long value;
};

} // namespace fields

template <class Settings> class FieldTable
{
public:
    // Check box and a truth value.
    template <class Get, class Set>
    FieldTable& Check(SV::CheckBox* box, Get get, Set set,
                      fields::Sense sense = fields::Sense::Same)
    {
        const bool inverted = sense == fields::Sense::Inverted;
        return Row([=](const Settings& s) { box->Check(bool(std::invoke(get, s)) != inverted); },
                   [=](Settings& s) { std::invoke(set, s, box->IsChecked() != inverted); }, {box});
    }

    // Radio buttons and a value: each button is checked exactly when the
    // setting is its value; Take stores the value of the first checked
    // button in the order given, or otherwise when none is checked.
    template <class Get, class Set>
    FieldTable& Radio(std::initializer_list<fields::RadioChoice> choices, long otherwise, Get get,
                      Set set)
    {
        std::vector<fields::RadioChoice> group(choices);
        std::vector<const void*> buttons;
        for (const fields::RadioChoice& c : group)
            buttons.push_back(c.button);
        return Row(
            [=](const Settings& s) {
                const long value = static_cast<long>(std::invoke(get, s));
                for (const fields::RadioChoice& c : group)
                    c.button->Check(c.value == value);
            },
            [=](Settings& s) {
                long value = otherwise;
                for (const fields::RadioChoice& c : group)
                    if (c.button->IsChecked()) {
                        value = c.value;
                        break;
                    }
                std::invoke(set, s, value);
            },
            std::move(buttons));
    }

    // Numeric field and a whole number (a fraction is cut off when shown;
    // the field itself keeps its value within its own minimum and maximum).
    template <class Get, class Set>
    FieldTable& Number(SV::NumericField* field, Get get, Set set, fields::Limits limits = {})
    {
        return Row([=](const Settings& s) { field->SetValue(int32_t(std::invoke(get, s))); },
                   [=](Settings& s) {
                       int32_t value = field->GetValue();
                       if (value < limits.min || value > limits.max) {
                           if (limits.outside == fields::OutOfRange::Refuse) return;
                           value = std::clamp(value, limits.min, limits.max);
                       }
                       std::invoke(set, s, value);
                   },
                   {field});
    }

    // Numeric field with decimal digits and a floating-point value.
    template <class Get, class Set> FieldTable& Fixed(SV::NumericField* field, Get get, Set set)
    {
        return Row(
            [=](const Settings& s) {
                field->SetValue(
                    DoubleToLong(double(std::invoke(get, s)), field->GetDecimalDigits()));
            },
            [=](Settings& s) { std::invoke(set, s, GdiUtil::GetDoubleValue(*field)); }, {field});
    }

    // List box and a value by entry position: values[i] is entry i. Fill
    // selects the entry of the setting's value (none when it has none);
    // Take stores the selected entry's value, or otherwise without one.
    template <class Get, class Set>
    FieldTable& List(SV::ListBox* box, std::initializer_list<long> values, long otherwise, Get get,
                     Set set)
    {
        std::vector<long> entries(values);
        return Row(
            [=](const Settings& s) {
                const long value = static_cast<long>(std::invoke(get, s));
                const auto at = std::find(entries.begin(), entries.end(), value);
                if (at == entries.end())
                    box->SetNoSelection();
                else
                    box->SelectEntryPos(uint16_t(at - entries.begin()));
            },
            [=](Settings& s) {
                const uint16_t pos = box->GetSelectEntryPos();
                std::invoke(set, s, pos < entries.size() ? entries[pos] : otherwise);
            },
            {box});
    }

    // Edit field and a text.
    template <class Get, class Set> FieldTable& Text(SV::Edit* edit, Get get, Set set)
    {
        return Row([=](const Settings& s) { edit->SetText(std::invoke(get, s)); },
                   [=](Settings& s) { std::invoke(set, s, edit->GetText()); }, {edit});
    }

    // The rows of a part of the settings, reached by part(settings) (a
    // callable that returns a reference for const and non-const settings).
    template <class Part, class Project>
    FieldTable& Include(const FieldTable<Part>& inner, Project part)
    {
        m_rows.push_back({[inner, part](const Settings& s) { inner.Fill(part(s)); },
                          [inner, part](Settings& s) { inner.Take(part(s)); },
                          [inner, part](const void* control, Settings& s) {
                              return inner.TakeFrom(control, part(s));
                          }});
        return *this;
    }

    // A row of its own; TakeFrom takes it for the controls named.
    FieldTable& Row(std::function<void(const Settings&)> fill, std::function<void(Settings&)> take,
                    std::vector<const void*> controls = {})
    {
        auto takeFrom = [take, controls](const void* control, Settings& s) {
            if (std::find(controls.begin(), controls.end(), control) == controls.end())
                return false;
            take(s);
            return true;
        };
        m_rows.push_back({std::move(fill), std::move(take), std::move(takeFrom)});
        return *this;
    }

    void Fill(const Settings& settings) const
    {
        for (const RowFns& row : m_rows)
            row.fill(settings);
    }
    void Take(Settings& settings) const
    {
        for (const RowFns& row : m_rows)
            row.take(settings);
    }
    // Takes only the rows of one control (the one the user just changed);
    // false when no row holds it.
    bool TakeFrom(const void* control, Settings& settings) const
    {
        bool taken = false;
        for (const RowFns& row : m_rows)
            taken = row.takeFrom(control, settings) || taken;
        return taken;
    }
    size_t GetCount() const { return m_rows.size(); }

private:
    struct RowFns
    {
        std::function<void(const Settings&)> fill;
        std::function<void(Settings&)> take;
        std::function<bool(const void*, Settings&)> takeFrom;
    };
    std::vector<RowFns> m_rows;
};
