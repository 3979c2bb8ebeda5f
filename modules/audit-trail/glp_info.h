#pragma once
// The GxP settings of one evaluation type: which kinds of change are
// written to the audit trail during the evaluation and after it has been
// finished, and when an evaluation counts as finished. GlpInfo is the base
// of the settings types (glp_info_types.h); the audit-trail document holds
// the settings of the active study, and every open evaluation a Clone of
// them, stored with it.
//
// Its trail items are one byte each with two phase bits (glp_items.h); the
// phase mask (GetPhaseMask) is 0 without GxP support, 2 while the
// evaluation is in process and 1 after it is finished, and an item applies
// when its byte AND the mask is not 0.
//
// The settings stamp's random number is rand() * 10000 / 32767 in integer
// arithmetic, drawn from the platform's 15-bit generator
// (platform/win/crt_rand.h), which tests seed.
//
// Each settings type registers its fields from its layout (glp_items.h):
// the flag word, the family's common items, the reason texts (one string
// entry each when writing; when reading the list is cleared first and a
// link appends every string entry of the tag) and the stamp (zeroed before
// reading, so a file without it leaves it zero), then its own items. The
// study version and the modified byte are not stored. The settings listing
// is one line per listed item, its value's prefix ("no/no:\t" ...
// "yes/yes:\t"), the item's text and a line end, CR LF as the text goes
// into the evaluation's property list.
//
// CreateDialog gives the type's settings dialog (glp_dialogs.h), which
// edits one phase column of the items.

#include "base/persist/load_data.h"
#include "base/time_stamp.h"
#include "modules/audit-trail/glp_items.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <array>
#include <cstdint>
#include <vector>

class AuditTrailInfo;
class AuditTrailPrintInfo;
class DlgGlpInfo;
class XLoader;
class XPrintItem;
class XPrintList;

namespace SV {
class OutputDevice;
class Window;
} // namespace SV

class GlpInfo : public SV::LinkHdl, public XLoadData
{
public:
    // The flag word.
    enum Flag : uint16_t
    {
        GLP_APPLIED = 0x0002,     // GxP support is applied for the evaluation type
        GLP_PROOF_QRL = 0x0008,   // "proof QRL check sum"
        FINISH_BY_SAVE = 0x0010,  // saving the evaluation finishes it
        FINISH_BY_CLOSE = 0x0020, // closing the image finishes it
        FINISH_BY_STOP = 0x0040,  // an explicit stop finishes it
        IN_PROCESS = 0x0080,      // set when an evaluation gets its settings
        FINISHED_BY_SAVE = 0x0100,
        FINISHED_BY_CLOSE = 0x0200,
        FINISHED_BY_STOP = 0x0400,
        FINISHED = 0x0800,
        IMAGE_WITH_PARAMETERS = 0x1000, // the image format has a parameter file
        MASTER_NAME_TABLE = 0x2000      // a master name table is applied
    };
    static constexpr uint16_t DEFAULT_FLAGS = FINISH_BY_SAVE | FINISH_BY_CLOSE | FINISH_BY_STOP;

    // The phase bits of an item.
    enum Phase : uint8_t
    {
        PHASE_AFTERWARDS = 1, // 'Changes Afterwards'
        PHASE_EVALUATION = 2  // 'Evaluation'
    };

    // A new stamp (now, the local zone, a random number), study version 0,
    // the default flags, not modified, no texts, the common items' defaults.
    GlpInfo();
    GlpInfo(const GlpInfo& other);
    GlpInfo& operator=(const GlpInfo&) = delete;
    ~GlpInfo() override;

    // A new settings object of the same type with all fields copied.
    virtual GlpInfo* Clone() const = 0;
    // Whether the information of one command is to be recorded; removes
    // from it the changes whose items do not apply in the current phase.
    // The base rule covers the common items (tags 5, 6, 101, 102, 200 and
    // the annotation tags 1001 to 1004).
    virtual bool CheckTrail(AuditTrailInfo& info) const;
    // The type's settings dialog of the phase (2 'Evaluation', 1 'Changes
    // Afterwards'), owned by the caller; none in the base.
    virtual DlgGlpInfo* CreateDialog(SV::Window* parent, uint8_t phase) const;
    // One line per listed item (see above).
    virtual SV::String GetSettingsText() const;
    void Registrate(XLoadList* list, short mode, void* user) override;

    // The items, storage tags, listing lines of the type.
    virtual const GlpLayout& GetLayout() const = 0;

    // --- Printed (glp_info_print.cpp) ----------------------------------------
    // The print items of the configuration lists the print settings ask
    // for (1 complete, 2 positive, none for 0), from the free area of the
    // list on, in the settings' font and orientation; always true. The
    // items call back into this object when their page is built.
    virtual bool AddPrintItems(XPrintList& list, const AuditTrailPrintInfo& info);
    // Per print group of the positive lists, how many of its items have
    // the phase bit.
    std::vector<int> CountPositiveRows(uint8_t phase) const;
    // The build handlers of the items: the complete table, and one phase's
    // positive list (the item's data word: the phase low, the group that
    // begins the second column high).
    int32_t DrawCompleteTable(XPrintItem* item);
    int32_t DrawPositiveList(XPrintItem* item);
    // Row `row` (rows 3/2 of h apart from top): the text, then "yes" or
    // "no" for 'Evaluation' and for 'Changes Afterwards'.
    static void DrawItemRow(SV::OutputDevice& device, int row, const SV::String& text, uint8_t item,
                            short top, short xText, short xEvaluation, short xAfterwards, short h);
    // The text at that row when draw is set.
    static void DrawHeading(SV::OutputDevice& device, int row, const SV::String& text, bool draw,
                            short x, short top, short h);

    uint8_t GetPhaseMask() const;
    uint8_t GetItem(GlpItem item) const { return m_items[item]; }
    void SetItem(GlpItem item, uint8_t value) { m_items[item] = value; }
    // The item applies in the current phase.
    bool IsOn(GlpItem item) const { return (m_items[item] & GetPhaseMask()) != 0; }

    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    // Sets the bits when on, clears them otherwise.
    void SetFlag(uint16_t mask, bool on);
    bool HasFlag(uint16_t mask) const { return (m_flags & mask) == mask; }

    const UniqueStamp& GetStamp() const { return m_stamp; }
    void SetStamp(const UniqueStamp& stamp) { m_stamp = stamp; }
    int32_t GetStudyVersion() const { return m_studyVersion; }
    void SetStudyVersion(int32_t version) { m_studyVersion = version; }
    // The major part of the study version: its high 16 bits.
    uint16_t GetStudyMajorVersion() const { return uint16_t(uint32_t(m_studyVersion) >> 16); }
    bool IsModified() const { return m_modified != 0; }
    void SetModified(bool modified) { m_modified = modified ? 1 : 0; }
    const std::vector<SV::String>& GetReasonTexts() const { return m_texts; }
    void SetReasonTexts(const std::vector<SV::String>& texts) { m_texts = texts; }

    // The loader link of the reason texts when reading: one string item
    // appended to the texts; true when it was read.
    bool ReadReasonText(XLoader* loader);

protected:
    // Sets every item of the layout to its default.
    void SetDefaults(const GlpLayout& layout);

private:
    UniqueStamp m_stamp;
    int32_t m_studyVersion = 0;
    uint16_t m_flags = DEFAULT_FLAGS;
    uint8_t m_modified = 0;
    std::vector<SV::String> m_texts;
    std::array<uint8_t, GLP_ITEM_COUNT> m_items{};
};
