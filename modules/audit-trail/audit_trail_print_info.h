#pragma once
// The print settings of an audit trail: whether the entries are printed,
// which configuration lists of the evaluation type come before them, the
// orientation and the font (see audit_trail_print.h for where the two
// sets of them live).

#include "base/persist/load_data.h"
#include "platform/sv/font.h"
#include "platform/sv/sv_string.h"

class XAppExtension;

class AuditTrailPrintInfo : public XLoadData
{
public:
    // What comes before the entries.
    enum Lists : short
    {
        LISTS_NONE = 0,
        LISTS_COMPLETE = 1,
        LISTS_POSITIVE = 2
    };
    enum : int
    {
        TAG_PRINT = 1,
        TAG_LANDSCAPE = 2,
        TAG_FONT = 3,
        TAG_FONT_SIZE = 4,
        TAG_LISTS = 5
    };

    // Printed, complete lists, portrait, a sans-serif font 8 high, size 8.
    AuditTrailPrintInfo();
    AuditTrailPrintInfo(const AuditTrailPrintInfo&) = default;
    AuditTrailPrintInfo& operator=(const AuditTrailPrintInfo&) = default;
    ~AuditTrailPrintInfo() override;

    // Tags 1, 5, 2, 3, 4.
    void Registrate(XLoadList* list, short access, void* user) override;
    // The keys prefix + "Print", "PrintParameter", "PrintLandscape",
    // "PrintFontSize" of the extension's group; the font is not kept there.
    void ReadConfig(XAppExtension* ext, const SV::String& prefix);
    void WriteConfig(XAppExtension* ext, const SV::String& prefix) const;

    bool GetPrint() const { return m_print; }
    void SetPrint(bool on) { m_print = on; }
    short GetLists() const { return m_lists; }
    void SetLists(short lists) { m_lists = lists; }
    bool GetLandscape() const { return m_landscape; }
    void SetLandscape(bool on) { m_landscape = on; }
    const SV::Font& GetFont() const { return m_font; }
    void SetFont(const SV::Font& font) { m_font = font; }
    short GetFontSize() const { return m_fontSize; }
    void SetFontSize(short size) { m_fontSize = size; }

private:
    bool m_print = true;
    short m_lists = LISTS_COMPLETE;
    bool m_landscape = false;
    SV::Font m_font;
    short m_fontSize = 8;
};
