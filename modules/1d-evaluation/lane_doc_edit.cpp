// The edit menu, clipboard, drop and key operations of the 1D profile
// document: copying the selected lanes and pasting them into another
// evaluation, deleting, selecting and unselecting bands, the edit menu's
// item states, lanes dropped from another 1D window, and the Insert key
// that duplicates a band. The clipboard and a drag carry only an opaque
// token of the copy list; a token that names no copy list of this running
// program (another process, an earlier run, a closed document) is no item.
#include "data1d/lane/lane_list.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_key.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "overlay/commands/overlay_commands.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/drag_server.h"
#include "platform/sv/events.h"
#include "platform/sv/menu.h"

#include <cstring>
#include <map>
#include <random>

namespace {

std::map<uint64_t, const LaneList*>& LiveCopyLists()
{
    static std::map<uint64_t, const LaneList*> lists;
    return lists;
}

// Tokens start at a random value of this process, so that a token left by
// another process or an earlier run does not name a list of this one.
uint64_t NextCopyToken()
{
    static uint64_t next = [] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ uint64_t(device()) ^ 0x9E3779B97F4A7C15ull;
    }();
    return ++next;
}

uint32_t LaneExchangeFormat()
{
    return SV::Exchange::RegisterFormatName(SV::String(LaneDoc::LANE_FORMAT));
}

} // namespace

uint64_t LaneDoc::RegisterCopyList(const LaneList* list)
{
    const uint64_t token = NextCopyToken();
    LiveCopyLists()[token] = list;
    return token;
}

void LaneDoc::UnregisterCopyList(uint64_t token)
{
    LiveCopyLists().erase(token);
}

const LaneList* LaneDoc::LaneListOfToken(uint64_t token)
{
    const auto it = LiveCopyLists().find(token);
    return it == LiveCopyLists().end() ? nullptr : it->second;
}

const LaneList* LaneDoc::LaneListOfBytes(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() != sizeof(uint64_t)) return nullptr;
    uint64_t token = 0;
    std::memcpy(&token, bytes.data(), sizeof token);
    return LaneListOfToken(token);
}

int32_t LaneDoc::EditCut(XEdit*)
{
    return 0;
}

int32_t LaneDoc::EditCopy(XEdit*)
{
    if (!m_currentLanes || m_currentLanes->GetSelectedLanesCount() == 0) return 0;
    m_copyList.Copy(*m_currentLanes, LANE_COPY_SELECTED);
    const uint64_t token = m_copyToken;
    (void)SV::Clipboard::CopyData(&token, sizeof token, LaneExchangeFormat());
    return 1;
}

int32_t LaneDoc::EditPaste(XEdit*)
{
    XData* data = CurrentEvaluation();
    if (!m_currentData || !IsMaster(data)) return 0;
    const LaneList* list = LaneListOfBytes(SV::Clipboard::PasteData(LaneExchangeFormat()));
    if (!list) return 1;
    if (list->GetCount() >= 1) {
        m_currentData->PasteData(list, 2);
        (void)MsgToAll(XID, D1MSG_LANES_ADDED, 0, data);
    }
    return 1;
}

int32_t LaneDoc::EditDelete(XEdit*)
{
    XData* data = CurrentEvaluation();
    if (!data || !m_currentLanes || !m_currentData ||
        m_currentLanes->GetPeakCount(0, false, false) == 0)
        return 0;
    DeleteOvrlistCommand command(*data, m_currentData->GetOverlayHandler(), 2);
    (void)command.Do();
    return 1;
}

int32_t LaneDoc::EditSelect(XEdit*)
{
    if (m_currentLanes && m_currentLanes->PeakSelectAll(0, false) != 0)
        (void)MsgToAll(XID, D1MSG_BAND_SELECTION, 1, CurrentEvaluation());
    return 1;
}

int32_t LaneDoc::EditUnselect(XEdit*)
{
    if (m_currentLanes && m_currentLanes->PeakUnselectAll(0, false) != 0)
        (void)MsgToAll(XID, D1MSG_BAND_SELECTION, 1, CurrentEvaluation());
    return 1;
}

int32_t LaneDoc::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    const unsigned short items[] = {1209, 1203, 1204, 1205, 1206, 1207, 1208};
    if (!m_currentData || !m_currentLanes) {
        for (unsigned short id : items)
            menu->EnableItem(id, false);
        return 1;
    }
    const long selected = m_currentLanes->GetPeakCount(0, false, false);
    const long all = m_currentLanes->GetPeakCount(0, false, true);
    menu->EnableItem(1209, m_currentLanes->GetSelectedLanesCount() > 0);
    menu->EnableItem(1205,
                     IsMaster(CurrentEvaluation()) && SV::Clipboard::HasFormat(LaneExchangeFormat()));
    menu->EnableItem(1203, false);
    menu->EnableItem(1204, false);
    menu->EnableItem(1206, selected > 0);
    menu->EnableItem(1207, all != selected);
    menu->EnableItem(1208, selected > 0);
    return 1;
}

int32_t LaneDoc::KeyCmd(XKey* key)
{
    if (!m_currentData) return 0;
    if (key && (key->GetKeyCode().GetCode() & 0x0FFF) == SV::KEY_INSERT) (void)DuplicatePeak();
    return 1;
}

int32_t LaneDoc::KeyMove(XKey*)
{
    return 1;
}

// ------------------------------------------------------------ drag and drop

bool LaneGraphWindow::QueryDrop(const SV::DropEvent&)
{
    if (!m_owner || !m_owner->IsMaster()) return false;
    const uint32_t format = LaneExchangeFormat();
    for (uint16_t i = 0; i < SV::DragServer::GetItemCount(); ++i)
        if (SV::DragServer::HasFormat(i, format)) return true;
    return false;
}

bool LaneGraphWindow::Drop(const SV::DropEvent& event)
{
    return m_owner ? m_owner->Drop(event) : false;
}

bool LaneDocWindow::Drop(const SV::DropEvent& event)
{
    if (!IsMaster()) return false;
    const uint32_t format = LaneExchangeFormat();
    for (uint16_t i = 0; i < SV::DragServer::GetItemCount(); ++i) {
        if (!m_lanes) break;
        const LaneList* list = LaneDoc::LaneListOfBytes(SV::DragServer::PasteData(i, format));
        if (!list) continue;
        // Copied or moved, the lanes are added (the data's paste mode 2).
        if (event.GetAction() == SV::DROP_NONE) return false;
        m_lanes->PasteData(list, 2);
        if (XApp* app = XApp::Get())
            (void)app->MsgToAll(LaneDoc::XID, D1MSG_LANES_ADDED, 0, GetXData());
        return true;
    }
    return false;
}
