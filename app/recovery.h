#pragma once
// Crash recovery: the autosave copies that a program which did not end
// cleanly left in the user's temporary folder, what each copy says of the
// evaluation it was made of, and the dialog that offers all of them at once
// (VexaApp::OfferRecovery opens the chosen ones).

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <string>
#include <vector>

// One autosave copy and the evaluation it holds.
struct RecoveryCopy
{
    SV::String path;    // the copy itself
    SV::String name;    // the evaluation's name, as its window shows it
    SV::String file;    // its evaluation file, or the image of one never saved
    bool saved = false; // it has an evaluation file of its own
    SV::String study;   // the study the copy was written in
    uint16_t uniqueId = 0;
    uint16_t familyId = 0;
    SV::String changed; // the last change, as a date text
    bool readable = false;

    // Whether two copies were written in the same study.
    bool SameStudy(const RecoveryCopy& other) const
    {
        return uniqueId == other.uniqueId && familyId == other.familyId;
    }
};

// The user's own copies "vexa*.vd~" in the folder (names compared without
// case), in name order; links and files of other users are left alone. A
// copy shorter than 8 bytes was cut off before it held anything and is
// deleted unasked.
std::vector<RecoveryCopy> FindRecoveryCopies(const std::string& folder);

// Deletes a copy and the audit trail beside it; false when the copy stays.
bool DiscardRecoveryCopy(const RecoveryCopy& copy);

// "Recover Evaluations": every copy in a list, all selected; the file,
// study and last change of the selected one below it. Open (result
// RET_OPEN) opens the selected copies; Discard deletes them after a
// question and keeps the dialog open while copies remain; Later keeps
// every copy left for the next start (result 0).
class DlgRecovery : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RES_ID = 1043
    };
    enum : short
    {
        RET_OPEN = 1
    };

    DlgRecovery(SV::Window* parent, std::vector<RecoveryCopy> copies);
    ~DlgRecovery() override;

    // The copies still listed (not discarded) and the selected ones, in
    // list order.
    const std::vector<RecoveryCopy>& GetCopies() const { return m_copies; }
    std::vector<RecoveryCopy> GetSelected() const;
    // The list text of a copy.
    static SV::String EntryText(const RecoveryCopy& copy);

    SV::MultiListBox& GetList() { return m_list; }
    SV::FixedText& GetDetails() { return m_details; }
    SV::PushButton& GetOpen() { return m_open; }
    SV::PushButton& GetDiscard() { return m_discard; }

private:
    int32_t OpenHdl(SV::PushButton* button);
    int32_t DiscardHdl(SV::PushButton* button);
    int32_t SelectHdl(SV::ListBox* list);
    void Fill();
    void ShowDetails();

    SV::FixedText m_intro;
    SV::MultiListBox m_list;
    SV::FixedText m_details;
    SV::FixedText m_hint;
    SV::PushButton m_open;
    SV::PushButton m_discard;
    SV::CancelButton m_later;
    std::vector<RecoveryCopy> m_copies;
};
