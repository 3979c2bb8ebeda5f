/*
 * Formats, shows, reads and writes the values of one named standard list. Boxes and file share the
 * text made by GetValueText, so storing rounds to the list's digits: 0.126 with 2 digits comes
 * back as 0.13. Registrate chooses ReadValues or WriteValues for the value block by the access
 * mode. The current index can come unchecked from a file, so the accessors compare it with the
 * count before using it.
 */
#include "calibration/cali_std_value_list.h"

#include "base/c_number.h"
#include "platform/sv/list_box.h"

#include <algorithm>
#include <cmath>
#include <string>

CaliStdValueList::CaliStdValueList(const SV::String& name, const SV::String& unit, short digits)
    : m_name(name), m_unit(unit), m_digits(digits)
{
}

CaliStdValueList::~CaliStdValueList() = default;

unsigned CaliStdValueList::GetIndexByValue(double x) const
{
    // No tolerance is applied: a computed 0.1 + 0.2 does not find a stored 0.3.
    for (size_t i = 0; i < m_values.size(); ++i)
        if (m_values[i].value == x) return unsigned(i);
    return 0xFFFFFFFFu;
}

SV::String CaliStdValueList::GetValueText(const_iterator it) const
{
    // The digits can come from a file, so the cap keeps a huge number from producing an equally
    // long text.
    return CNumber::Printf("%.*lf", std::min<int>(m_digits, 50), it->value);
}

SV::String CaliStdValueList::GetValueText(unsigned i) const
{
    // Also catches the 0xFFFFFFFF that GetIndexByValue returns for a value not found.
    if (i >= m_values.size()) return SV::String();
    return GetValueText(m_values.begin() + long(i));
}

SV::String CaliStdValueList::GetCurrentValueText() const
{
    if (m_current < 0 || m_current >= GetCount()) return SV::String();
    return GetValueText(unsigned(m_current));
}

const StdValue* CaliStdValueList::GetCurrentStdValue() const
{
    if (m_current < 0 || m_current >= GetCount()) return nullptr;
    return &m_values[size_t(m_current)];
}

StdValue* CaliStdValueList::GetCurrentStdValue()
{
    if (m_current < 0 || m_current >= GetCount()) return nullptr;
    return &m_values[size_t(m_current)];
}

void CaliStdValueList::FillValueBox(SV::ListBox* box) const
{
    if (!box) return;
    box->Clear();
    for (auto it = begin(); it != end(); ++it)
        box->InsertEntry(GetValueText(it));
    // Selection goes by text, so this text must be formatted exactly like the entries inserted
    // above.
    if (m_current >= 0 && m_current < GetCount()) box->SelectEntry(GetCurrentValueText());
}

void CaliStdValueList::Registrate(TLoadList* list, int access, void*)
{
    list->Registrate("Name", &m_name);
    list->Registrate("Unit", &m_unit);
    list->Registrate("Digits", &m_digits);
    list->Registrate("Index", &m_current);
    if (access == TLOADER_READ)
        list->Registrate("Values", TLoadList::LoaderLink(this, &CaliStdValueList::ReadValues));
    else
        list->Registrate("Values", TLoadList::LoaderLink(this, &CaliStdValueList::WriteValues));
}

void CaliStdValueList::ReadValues(TLoader* loader, void*)
{
    constexpr size_t kTokenMax = 256;
    // The block replaces the existing values rather than adding to them.
    m_values.clear();
    char c = 0;
    while (true) {
        do {
            if (loader->GetChar(&c) != 0) { // the end of the file ends the list, cut
                loader->NoteDamage();
                // A break would leave only the inner loop.
                goto done;
            }
        } while (TLoader::IsWhiteSpace(c));
        if (c == '}') break;
        // A semicolon where a value would start ends the list; the rest is skipped up to the
        // closing brace, so the loader continues behind the block.
        if (c == ';') {
            loader->Skip('{', '}');
            break;
        }
        std::string token;
        bool closed = false, eof = false;
        while (c != ',' && !TLoader::IsWhiteSpace(c)) {
            if (c == '}') {
                // A brace right after a number belongs to the token, which
                // then is no number; the block ends here.
                closed = true;
                break;
            }
            token += c;
            // Checked before the next character is fetched, so a token never grows beyond 256
            // characters.
            if (token.size() >= kTokenMax) break;
            if (loader->GetChar(&c) != 0) {
                eof = true;
                loader->NoteDamage();
                break;
            }
        }
        if (closed) break;
        if (token.size() >= kTokenMax) {
            loader->NoteDamage();
            loader->Skip('{', '}');
            break;
        }
        // A comma directly after a separator gives an empty token, so "1,,2" yields 1 and 2.
        if (token.empty()) {
            if (eof) break;
            continue;
        }
        char* stop = nullptr;
        const double v = CNumber::StrToD(token.c_str(), &stop);
        // The whole token must be a number: for "1.5x" the parser stops at the x, and the value is
        // rejected.
        if (!std::isfinite(v) || stop != token.c_str() + token.size()) {
            // A value that is none ends the list: what follows is not taken.
            loader->NoteDamage();
            if (!eof) loader->Skip('{', '}');
            break;
        }
        m_values.emplace_back(v, 0);
        // A number ended by the end of the file is still taken, with the damage already noted.
        if (eof) break;
    }
done:
    // Every way out of the loop arrives here, so the index is set again once the final number of
    // values is known.
    SetCurrentIndex(m_current);
}

void CaliStdValueList::WriteValues(TLoader* loader, void*)
{
    for (auto it = begin(); it != end(); ++it) {
        // The last value needs its separator too, because ReadValues drops a number directly
        // followed by the closing brace.
        const SV::String line = GetValueText(it) + ",\n";
        loader->WriteOK(line.GetStr(), line.Len());
    }
}
