/*
 * Holds, stores and lists the settings that decide which changes an audit trail records.
 * Registrate and GetSettingsText are driven by the layout that the derived type returns from
 * GetLayout, so a new type needs tables rather than code here. The flag word gives the phase, and
 * GetPhaseMask turns it into the bit that the items are tested against.
 */
#include "modules/audit-trail/glp_info.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"

GlpInfo::GlpInfo()
{
    // The common items have the same defaults in both families.
    for (GlpItem item : {GLP_C0, GLP_C1, GLP_C2, GLP_C3, GLP_C4, GLP_C5})
        m_items[item] = GLP_FAMILY_1D.Row(item)->defaultValue;
}

// The stamp is copied too, not drawn anew, so a copy carries the same stamp as its source.
GlpInfo::GlpInfo(const GlpInfo& other)
    : SV::LinkHdl(other), XLoadData(other), m_stamp(other.m_stamp),
      m_studyVersion(other.m_studyVersion), m_flags(other.m_flags), m_modified(other.m_modified),
      m_texts(other.m_texts), m_items(other.m_items)
{
}

GlpInfo::~GlpInfo() = default;

void GlpInfo::SetDefaults(const GlpLayout& layout)
{
    for (const GlpItemRow& row : layout.family.rows)
        if (layout.Has(row.item)) m_items[row.item] = row.defaultValue;
}

DlgGlpInfo* GlpInfo::CreateDialog(SV::Window*, uint8_t) const
{
    return nullptr;
}

uint8_t GlpInfo::GetPhaseMask() const
{
    if (!(m_flags & GLP_APPLIED)) return 0;
    return (m_flags & FINISHED) ? PHASE_AFTERWARDS : PHASE_EVALUATION;
}

void GlpInfo::SetFlag(uint16_t mask, bool on)
{
    m_flags = on ? uint16_t(m_flags | mask) : uint16_t(m_flags & ~mask);
}

bool GlpInfo::ReadReasonText(XLoader* loader)
{
    SV::String text;
    if (!loader || !loader->ReadStringItem(&text)) return false;
    m_texts.push_back(text);
    return true;
}

void GlpInfo::Registrate(XLoadList* list, short mode, void*)
{
    const GlpLayout& layout = GetLayout();
    const GlpFamily& family = layout.family;
    list->Registrate(family.flagsTag, &m_flags);
    for (size_t i = 0; i < family.commonCount; ++i)
        list->Registrate(family.rows[i].tag, &m_items[family.rows[i].item]);
    if (mode == XLOAD_SAVE) {
        // The list gets the address of each string, so m_texts must not grow or shrink while the
        // list is in use.
        for (SV::String& text : m_texts)
            list->Registrate(family.textsTag, &text);
    } else if (mode == XLOAD_LOAD) {
        m_texts.clear();
        list->Registrate(family.textsTag,
                         XLoadList::LoaderLink([this](XLoader* l, void*) { ReadReasonText(l); }));
        m_stamp = UniqueStamp(TimeStamp(SV::Date(0), SV::Time(0), TimeZone(int32_t(0))), 0);
    }
    list->Registrate(family.stampTag, &m_stamp);
    for (GlpItem item : layout.own)
        list->Registrate(family.Row(item)->tag, &m_items[item]);
}

SV::String GlpInfo::GetSettingsText() const
{
    const GlpLayout& layout = GetLayout();
    const bool fromVersion3 = GetStudyMajorVersion() >= 3;
    SV::String text;
    for (const GlpListLine& line : layout.listing) {
        if ((line.when & GlpListLine::FROM_VERSION_3) && !fromVersion3) continue;
        // The mask keeps the two phase bits, so the index stays within 0 to 3 whatever else the
        // byte holds.
        text += GLP_VALUE_PREFIX[m_items[line.item] & 3];
        // A listing line may bring its own wording; without one the family's text for the item is
        // used.
        text += line.text ? line.text : layout.family.Row(line.item)->text;
        text += '\n';
    }
    // Converted once at the end, as the lines above are joined with a bare line feed.
    text.ConvertLineEnd(SV::LINEEND_CRLF);
    return text;
}
