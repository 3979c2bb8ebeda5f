/*
 * Runs a TWAIN session, from loading the manager to handing over the transferred images. Acquire
 * opens the manager, then a source, negotiates with it and shows its window; after that, control
 * comes back through the window system's message hook, where a ready signal starts Transfer and a
 * close request ends the session. Transfer fetches image after image and passes them to ImageInit,
 * SetMemXFerData and DefaultPath, which a derived class can override. The levels nest: manager,
 * then source, then negotiation, and TerminateTwain undoes them in reverse.
 */
#include "app/x_twain.h"

#include "base/persist/xerror.h"
#include "platform/sv/application.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/window.h"
#include "platform/win/global_memory.h"
#include "platform/win/library.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Copies a text into a fixed buffer, cut to fit and always terminated
// (where strncpy of equal-sized buffers draws gcc's truncation warning).
template <size_t N> void CopyText(char (&out)[N], const char* in)
{
    const size_t n = strnlen(in, N - 1);
    std::memcpy(out, in, n);
    out[n] = 0;
}

const char* const kTransferName = "TWAIN Transfer";

// The object whose source is open, and the hook the TWAIN hook replaced.
XTwain* g_target = nullptr;
SV::SysHookProc g_previousHook = nullptr;

void StoreItem(void* out, TW_UINT16 type, TW_UINT32 value)
{
    switch (TwainItemSize(short(type))) {
    case 1:
        *static_cast<uint8_t*>(out) = uint8_t(value);
        break;
    case 2: {
        const uint16_t v = uint16_t(value);
        std::memcpy(out, &v, 2);
        break;
    }
    default:
        std::memcpy(out, &value, 4);
    }
}

// On a little-endian machine the bytes land at the low end of a cleared value, without sign
// extension: an INT16 of -1 becomes 0x0000FFFF, and StoreItem cuts it back to the same two bytes.
TW_UINT32 LoadItem(const uint8_t* p, TW_UINT16 type)
{
    TW_UINT32 v = 0;
    std::memcpy(&v, p, TwainItemSize(short(type)));
    return v;
}

void ShowError(int code, const char* name)
{
    XErrorMessage(XERROR(code), name);
}

} // namespace

// --- Helpers ------------------------------------------------------------

float Fix32ToFloat(TW_FIX32 value)
{
    return float(value.Whole) + float(value.Frac) / 65536.0f;
}

// Builds 16.16 fixed point, rounding positive values to the nearest 1/65536: 2.25 gives 147456,
// that is Whole 2 and Frac 16384. The value has to stay below 32768, or the product leaves the
// 32-bit range.
TW_FIX32 FloatToFix32(float value)
{
    const int32_t v = int32_t(value * 65536.0f + 0.5f);
    TW_FIX32 f;
    f.Whole = TW_INT16(v >> 16);
    f.Frac = TW_UINT16(v & 0xFFFF);
    return f;
}

TW_UINT16 TwainItemSize(short itemType)
{
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
        return 4;
    default:
        return 2;
    }
}

// Like the other extractors, returns 0 with the value in out, or 1 with out untouched. The
// container stays with the caller, who frees it.
int ExtractOneValue(TW_CAPABILITY* cap, void* out)
{
    auto* one = static_cast<TW_ONEVALUE*>(Win::GlobalLock(cap->hContainer));
    if (!one) return 1;
    const TW_UINT16 type = one->ItemType;
    StoreItem(out, type,
              LoadItem(reinterpret_cast<const uint8_t*>(one) + offsetof(TW_ONEVALUE, Item), type));
    Win::GlobalUnlock(cap->hContainer);
    return 0;
}

// A which of -1 picks the current value, anything else the default one.
int ExtractRangeValue(TW_CAPABILITY* cap, void* out, int which)
{
    auto* range = static_cast<TW_RANGE*>(Win::GlobalLock(cap->hContainer));
    if (!range) return 1;
    const TW_UINT32 value = which == -1 ? range->CurrentValue : range->DefaultValue;
    StoreItem(out, range->ItemType, value);
    Win::GlobalUnlock(cap->hContainer);
    return 0;
}

int ExtractArrayValue(TW_CAPABILITY* cap, void* out, int position)
{
    const size_t size = Win::GlobalSize(cap->hContainer);
    auto* array = static_cast<TW_ARRAY*>(Win::GlobalLock(cap->hContainer));
    if (!array) return 1;
    const TW_UINT16 type = array->ItemType;
    const size_t item = TwainItemSize(short(type));
    int rc = 1;
    // The count comes from the container, so the block's real size is checked as well: position 3
    // of a two-byte type needs 8 bytes from the list's start.
    if (position >= 0 && TW_UINT32(position) < array->NumItems &&
        offsetof(TW_ARRAY, ItemList) + (size_t(position) + 1) * item <= size) {
        StoreItem(out, type, LoadItem(array->ItemList + size_t(position) * item, type));
        rc = 0;
    }
    Win::GlobalUnlock(cap->hContainer);
    return rc;
}

// Positions count from 0; -1 stands for the current item and -2 for the default one. Both are
// replaced by the container's own index, which then passes the same range check as a given
// position.
int ExtractEnumerationValue(TW_CAPABILITY* cap, void* out, int position)
{
    const size_t size = Win::GlobalSize(cap->hContainer);
    auto* e = static_cast<TW_ENUMERATION*>(Win::GlobalLock(cap->hContainer));
    if (!e) return 1;
    if (position == -1) position = int(e->CurrentIndex);
    if (position == -2) position = int(e->DefaultIndex);
    const TW_UINT16 type = e->ItemType;
    const size_t item = TwainItemSize(short(type));
    int rc = 1;
    // An index outside the items (or the block) reads nothing.
    if (position >= 0 && TW_UINT32(position) < e->NumItems &&
        offsetof(TW_ENUMERATION, ItemList) + (size_t(position) + 1) * item <= size) {
        StoreItem(out, type, LoadItem(e->ItemList + size_t(position) * item, type));
        rc = 0;
    }
    Win::GlobalUnlock(cap->hContainer);
    return rc;
}

// An array has no current item, so it fails here like an unknown container.
int ExtractCurrentValue(TW_CAPABILITY* cap, void* out)
{
    switch (cap->ConType) {
    case TWON_ENUMERATION:
        return ExtractEnumerationValue(cap, out, -1);
    case TWON_ONEVALUE:
        return ExtractOneValue(cap, out);
    case TWON_RANGE:
        return ExtractRangeValue(cap, out, -1);
    default:
        return 1;
    }
}

int BuildOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT32 value)
{
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = Win::GlobalAlloc(Win::GHND, sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(Win::GlobalLock(cap->hContainer));
    if (!one) return 1;
    one->ItemType = itemType;
    one->Item = value;
    Win::GlobalUnlock(cap->hContainer);
    return 0;
}

// The items have to match the header's type and count; three UINT16 values take 6 bytes of list.
// The new block belongs to the caller, who frees it once the source has read it.
int BuildEnumeration(TW_CAPABILITY* cap, const TW_ENUMERATION* header, const void* items)
{
    const size_t item = TwainItemSize(short(header->ItemType));
    const size_t bytes = size_t(header->NumItems) * item;
    cap->ConType = TWON_ENUMERATION;
    cap->hContainer = Win::GlobalAlloc(Win::GHND, offsetof(TW_ENUMERATION, ItemList) + bytes + 1);
    auto* e = static_cast<TW_ENUMERATION*>(Win::GlobalLock(cap->hContainer));
    if (!e) return 1;
    e->ItemType = header->ItemType;
    e->NumItems = header->NumItems;
    e->CurrentIndex = header->CurrentIndex;
    e->DefaultIndex = header->DefaultIndex;
    std::memcpy(e->ItemList, items, bytes);
    Win::GlobalUnlock(cap->hContainer);
    return 0;
}

int TWIndexOfUINT16(TW_UINT16 value, const TW_UINT16* list, int count)
{
    for (int i = 0; i < count; ++i)
        if (list[i] == value) return i;
    return -1;
}

// The given extension is lowered but the names below are not, so they have to be lower case. The
// whole text must match: JPG gives JFIF, while jpeg or null falls back to TIFF.
TW_UINT16 TwainFileFormat(const char* ext)
{
    auto is = [&](const char* name) {
        if (!ext) return false;
        size_t i = 0;
        for (; name[i]; ++i)
            if (std::tolower(static_cast<unsigned char>(ext[i])) != name[i]) return false;
        return ext[i] == 0;
    };
    if (is("pct")) return TWFF_PICT;
    if (is("jpg")) return TWFF_JFIF;
    if (is("bmp")) return TWFF_BMP;
    return TWFF_TIFF;
}

const char* TwainFileExtension(TW_UINT16 format)
{
    switch (format) {
    case TWFF_PICT:
        return "pct";
    case TWFF_BMP:
        return "bmp";
    case TWFF_JFIF:
        return "jpg";
    default:
        return "tif";
    }
}

// A plain function, since the window system's hook carries no object; g_target leads it to the one
// whose source is open.
bool TwainHook(uint32_t hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t& result)
{
    if (g_target) return g_target->Hook(hWnd, message, wParam, lParam, result);
    // While the manager is open without a source (the selection dialog)
    // the messages still reach the hooks before this one: the autosave and
    // the hand-over of a second start must not be lost.
    return g_previousHook ? g_previousHook(hWnd, message, wParam, lParam, result) : false;
}

// --- XTwain --------------------------------------------------------------

XTwain::XTwain()
    : m_compressionList{TWCP_NONE, TWCP_LZW}, m_compression(TWCP_NONE), m_pixelTypeList{TWPT_GRAY},
      m_pixelType(TWPT_GRAY), m_unitList{TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PICAS, TWUN_POINTS,
                                         TWUN_PIXELS},
      m_unit(TWUN_INCHES), m_xferMechList{TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY},
      m_xferMech(TWSX_NATIVE), m_xferSetting(0), m_fileFormat(TWFF_TIFF), m_bitDepth(0xFFFF),
      m_pixelFlavor(0xFFFF), m_filePath{}, m_fileFormatText{}, m_fileSetupChanged(false),
      m_nativeImage(nullptr), m_parentWindow(0), m_sourceWindow(0), m_sourceOpen(false),
      m_entry(nullptr), m_managerOpen(false), m_managerModule(nullptr), m_previousHook(nullptr)
{
    std::memset(&m_appIdentity, 0, sizeof(m_appIdentity));
    std::memset(&m_sourceIdentity, 0, sizeof(m_sourceIdentity));
}

XTwain::~XTwain()
{
    TerminateTwain();
    if (m_nativeImage) Win::GlobalFree(m_nativeImage);
}

// Accepts the path the source proposed. An override may rewrite the buffer, and a false result
// makes FileXFer cancel.
bool XTwain::DefaultPath(char*)
{
    return true;
}

// The base class keeps no image: it frees the bitmap or forgets the file's path. Handle values up
// to 32 count as no bitmap.
int XTwain::ImageInit(TW_IDENTITY*, TW_IMAGEINFO*)
{
    if (m_xferMech == TWSX_NATIVE && reinterpret_cast<uintptr_t>(m_nativeImage) > 32) {
        Win::GlobalFree(m_nativeImage);
        m_nativeImage = nullptr;
    }
    if (m_xferMech == TWSX_FILE) m_filePath[0] = 0;
    return 1;
}

// Refuses strips, which makes MemXFer end with a failure. An override gets two nulls when a
// transfer broke off.
bool XTwain::SetMemXFerData(TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip)
{
    if (info && strip) ShowError(48, kTransferName);
    return false;
}

TW_UINT16 XTwain::Entry(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                        TW_MEMREF data)
{
    if (!m_entry) return TWRC_FAILURE;
    return m_entry(&m_appIdentity, dest, group, dat, msg, data);
}

// Probes for a default source: the manager is opened, asked and closed again, and neither window
// nor source identity is kept. A derived class fills in m_appIdentity first, because the manager
// is given it on opening.
bool XTwain::InitTwain(uint32_t window)
{
    if (!SV::Sysdepen::IsWindow(window)) return false;
    m_parentWindow = window;
    bool available = false;
    m_defaultCondition = TWCC_SUCCESS;
    if (OpenDSM()) {
        available = Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &m_sourceIdentity) ==
                    TWRC_SUCCESS;
        if (!available) {
            // Asked before the manager closes, because the condition code explains the last failed
            // call.
            TW_STATUS status{};
            if (Entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS)
                m_defaultCondition = status.ConditionCode;
        }
        CloseDSM();
    }
    std::memset(&m_sourceIdentity, 0, sizeof(m_sourceIdentity));
    m_parentWindow = 0;
    return available;
}

bool XTwain::OpenDSM()
{
    if (m_managerOpen) return true;
    // The manager is a library of the program's own folder (never one of
    // a search path); without it there is no acquisition.
    Win::HMODULE module = Win::LoadLibraryA(m_managerLibrary);
    if (!module) return false;
    auto entry = reinterpret_cast<DSMENTRYPROC>(Win::GetProcAddress(module, "DSM_Entry"));
    if (!entry) {
        Win::FreeLibrary(module);
        return false;
    }
    // Entry works through m_entry, so it is set before the opening call and taken back if that
    // call fails.
    m_managerModule = module;
    m_entry = entry;
    TW_UINT32 parent = m_parentWindow;
    if (Entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) {
        m_entry = nullptr;
        m_managerModule = nullptr;
        Win::FreeLibrary(module);
        return false;
    }
    // The earlier hook is kept twice: in the member for Hook and for restoring it, in the global
    // for TwainHook while no source is open.
    m_previousHook = SV::Sysdepen::ChangeHook(&TwainHook);
    g_previousHook = m_previousHook;
    m_managerOpen = true;
    return true;
}

// The result is whether the manager is still open, so false means closed. If the manager refuses
// to close, hook, entry and library stay in place and a later call can try again.
bool XTwain::CloseDSM()
{
    if (!m_managerOpen) return false;
    TW_UINT32 parent = m_parentWindow;
    if (Entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent) == TWRC_SUCCESS) {
        m_managerOpen = false;
        m_appIdentity.Id = 0;
        // The hook goes back and m_entry is cleared before the library is unloaded, so that
        // neither leads into code that is gone.
        SV::Sysdepen::ChangeHook(m_previousHook);
        g_previousHook = nullptr;
        m_previousHook = nullptr;
        m_entry = nullptr;
        Win::FreeLibrary(m_managerModule);
        m_managerModule = nullptr;
    }
    return m_managerOpen;
}

// m_sourceIdentity has to name the wanted source; the manager fills in its Id. Setting g_target
// sends the window messages to this object, which the source needs once it is enabled.
bool XTwain::OpenDS()
{
    if (m_sourceOpen) return true;
    if (Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_sourceIdentity) != TWRC_SUCCESS) {
        m_sourceIdentity.Id = 0;
        return false;
    }
    m_sourceOpen = true;
    g_target = this;
    return true;
}

bool XTwain::CloseDS()
{
    if (m_sourceOpen) {
        Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_sourceIdentity);
        if (g_target == this) g_target = nullptr;
        m_sourceOpen = false;
    }
    std::memset(&m_sourceIdentity, 0, sizeof(m_sourceIdentity));
    return true;
}

// The source shows its own dialog and announces images through messages that reach Hook, not
// through this call's result.
bool XTwain::EnableDS()
{
    if (!m_sourceOpen) return false;
    TW_USERINTERFACE ui;
    ui.ShowUI = 1;
    ui.ModalUI = 1;
    ui.hParent = reinterpret_cast<TW_HANDLE>(uintptr_t(m_parentWindow));
    if (SourceEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return false;
    // The source's window becomes active once the shown window's events
    // have been handled.
    SV::Application::Reschedule();
    m_sourceWindow = SV::Sysdepen::GetActiveWindow();
    // An active window equal to the parent means the source has none of its own in front; 0 then
    // makes ShowDS give up.
    if (m_sourceWindow == m_parentWindow) m_sourceWindow = 0;
    return true;
}

bool XTwain::DisableDS()
{
    if (m_sourceOpen) {
        TW_USERINTERFACE ui;
        ui.ShowUI = 0;
        ui.ModalUI = 0;
        ui.hParent = reinterpret_cast<TW_HANDLE>(uintptr_t(m_parentWindow));
        SourceEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    m_sourceWindow = 0;
    return true;
}

bool XTwain::ShowDS()
{
    if (!m_sourceOpen || m_sourceIdentity.Id == 0 || !m_sourceWindow) return false;
    SV::Window* window = SV::Sysdepen::GetSVWindow(m_sourceWindow);
    if (!window) return false;
    window->ToTop();
    return true;
}

// TWAIN wants this order: disable the source, close it, close the manager. After a full close, a
// second call finds nothing open.
void XTwain::TerminateTwain()
{
    if (m_sourceOpen) DisableDS();
    m_sourceWindow = 0;
    CloseDS();
    CloseDSM();
}

bool XTwain::SelectSource(uint32_t window)
{
    if (!SV::Sysdepen::IsWindow(window)) return false;
    m_parentWindow = window;
    if (!OpenDSM()) return false;
    if (m_sourceOpen) {
        ShowDS();
        return false;
    }
    TW_IDENTITY chosen;
    std::memset(&chosen, 0, sizeof(chosen));
    const bool selected =
        Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen) == TWRC_SUCCESS;
    // The choice is not kept here: the manager remembers it as the default source, which Acquire
    // asks for when it gets no name.
    std::memset(&m_sourceIdentity, 0, sizeof(m_sourceIdentity));
    CloseDSM();
    return selected;
}

// True means the source is open and shown, not that an image has arrived. A source already open is
// brought forward instead, with the result false.
bool XTwain::Acquire(uint32_t window, const char* sourceName)
{
    if (!SV::Sysdepen::IsWindow(window)) return false;
    m_parentWindow = window;
    if (!OpenDSM()) {
        ShowError(45, nullptr);
        return m_sourceOpen;
    }
    if (m_sourceOpen) {
        ShowDS();
        return false;
    }
    if (sourceName && *sourceName) {
        TW_UINT16 rc = Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &m_sourceIdentity);
        // Walks the installed sources until the product name matches exactly; the end of the list
        // leaves another code in rc.
        while (rc == TWRC_SUCCESS && std::strcmp(m_sourceIdentity.ProductName, sourceName) != 0)
            rc = Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &m_sourceIdentity);
        if (rc != TWRC_SUCCESS) {
            CloseDSM();
            return m_sourceOpen;
        }
    } else {
        Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &m_sourceIdentity);
    }
    if (OpenDS()) {
        // Capabilities are set while the source is open but not yet enabled. A failure is ignored
        // here, as Transfer negotiates mechanism and unit again before fetching.
        Negotiate();
        if (!EnableDS()) {
            ShowError(47, nullptr);
            TerminateTwain();
        }
    } else {
        ShowError(46, nullptr);
        CloseDSM();
    }
    return m_sourceOpen;
}

bool XTwain::Negotiate()
{
    return NegotiatePixelType() && NegotiateXFerMech() && NegotiateUnit();
}

// Leaves the container type open, since the source chooses how it answers. The source allocates
// the container and the application frees it after a successful call.
bool XTwain::GetCurrent(TW_UINT16 capability, void* out)
{
    TW_CAPABILITY cap;
    cap.Cap = capability;
    cap.ConType = TWON_DONTCARE16;
    cap.hContainer = nullptr;
    if (SourceEntry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS) return false;
    const bool ok = ExtractCurrentValue(&cap, out) == 0;
    Win::GlobalFree(cap.hContainer);
    return ok;
}

// The arguments current and byDefault are positions in the list, not values. The source's answer
// is passed on because NegotiateXFerMech treats a refusal as a choice of native transfer.
bool XTwain::SetEnumeration(TW_UINT16 capability, const TW_UINT16* list, int count, int current,
                            int byDefault)
{
    TW_ENUMERATION header;
    std::memset(&header, 0, sizeof(header));
    header.ItemType = TWTY_UINT16;
    header.NumItems = TW_UINT32(count);
    header.CurrentIndex = TW_UINT32(current);
    header.DefaultIndex = TW_UINT32(byDefault);
    TW_CAPABILITY cap;
    cap.Cap = capability;
    if (BuildEnumeration(&cap, &header, list) != 0) {
        Win::GlobalFree(cap.hContainer);
        return false;
    }
    const bool ok = SourceEntry(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap) == TWRC_SUCCESS;
    Win::GlobalFree(cap.hContainer);
    return ok;
}

bool XTwain::NegotiatePixelType()
{
    TW_ENUMERATION header;
    std::memset(&header, 0, sizeof(header));
    const int grey = TWIndexOfUINT16(TWPT_GRAY, m_pixelTypeList, 1);
    header.ItemType = TWTY_UINT16;
    header.NumItems = 1;
    header.CurrentIndex = header.DefaultIndex = TW_UINT32(grey);
    TW_CAPABILITY cap;
    cap.Cap = ICAP_PIXELTYPE;
    if (BuildEnumeration(&cap, &header, m_pixelTypeList) != 0) {
        Win::GlobalFree(cap.hContainer);
        return false;
    }
    SourceEntry(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap); // the result does not matter
    Win::GlobalFree(cap.hContainer);
    return true;
}

// Memory transfer is preferred to native. A source now at native gets the whole list with memory
// as current; if it refuses, native stays, and if it agrees, the value is read back to see what it
// took. A source already at file or memory is left as it is. Transfer calls this again, since the
// setting may have changed in the source's window.
bool XTwain::NegotiateXFerMech()
{
    TW_UINT16 current = 0;
    if (!GetCurrent(ICAP_XFERMECH, &current)) return false;
    if (current == TWSX_NATIVE) {
        if (!SetEnumeration(ICAP_XFERMECH, m_xferMechList, 3,
                            TWIndexOfUINT16(TWSX_MEMORY, m_xferMechList, 3),
                            TWIndexOfUINT16(TWSX_NATIVE, m_xferMechList, 3))) {
            m_xferMech = TWSX_NATIVE;
            return true;
        }
        if (!GetCurrent(ICAP_XFERMECH, &current)) return false;
    }
    if (TWIndexOfUINT16(current, m_xferMechList, 3) >= 0) {
        m_xferMech = current;
        return true;
    }
    // An unknown mechanism: ask for the stored one again.
    const int index = std::max(TWIndexOfUINT16(m_xferMech, m_xferMechList, 3), 0);
    TW_ENUMERATION header;
    std::memset(&header, 0, sizeof(header));
    header.ItemType = TWTY_UINT16;
    header.NumItems = 3;
    header.CurrentIndex = TW_UINT32(index);
    header.DefaultIndex = TW_UINT32(TWIndexOfUINT16(TWSX_NATIVE, m_xferMechList, 3));
    TW_CAPABILITY cap;
    cap.Cap = ICAP_XFERMECH;
    if (BuildEnumeration(&cap, &header, m_xferMechList) != 0) {
        Win::GlobalFree(cap.hContainer);
        return false;
    }
    SourceEntry(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    Win::GlobalFree(cap.hContainer);
    return true;
}

// Both indexes point to TWCP_NONE, so LZW is offered but not asked for; a source that refuses is
// no error.
bool XTwain::NegotiateCompression()
{
    const int none = TWIndexOfUINT16(TWCP_NONE, m_compressionList, 2);
    SetEnumeration(ICAP_COMPRESSION, m_compressionList, 2, none, none);
    return true;
}

// Inches are a wish; the unit read back from the source is the one that counts.
bool XTwain::NegotiateUnit()
{
    const int inches = TWIndexOfUINT16(TWUN_INCHES, m_unitList, 5);
    SetEnumeration(ICAP_UNITS, m_unitList, 5, inches, inches);
    return GetCurrent(ICAP_UNITS, &m_unit);
}

// A depth of 0xFFFF marks one the source did not tell. Refusing either question is accepted, but
// an answer that cannot be read makes the negotiation fail.
bool XTwain::NegotiateBitDepth()
{
    m_bitDepth = 0xFFFF;
    TW_CAPABILITY cap;
    cap.Cap = ICAP_BITDEPTH;
    cap.ConType = TWON_DONTCARE16;
    cap.hContainer = nullptr;
    if (SourceEntry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) == TWRC_SUCCESS) {
        const bool ok = ExtractCurrentValue(&cap, &m_bitDepth) == 0;
        Win::GlobalFree(cap.hContainer);
        if (!ok) return false;
    }
    cap.Cap = ICAP_PIXELFLAVOR;
    // The first container is already freed, so its handle must not go into the second question.
    cap.hContainer = nullptr;
    if (SourceEntry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS) return true;
    const bool ok = ExtractCurrentValue(&cap, &m_pixelFlavor) == 0;
    Win::GlobalFree(cap.hContainer);
    return ok;
}

// With no path set, the source gets a name such as noname.tif, so that the next image does not
// inherit the last one's file.
bool XTwain::NegotiateFileXFer()
{
    TW_SETUPFILEXFER setup;
    std::memset(&setup, 0, sizeof(setup));
    if (m_filePath[0])
        CopyText(setup.FileName, m_filePath);
    else
        std::snprintf(setup.FileName, sizeof(setup.FileName), "noname.%s",
                      TwainFileExtension(m_fileFormat));
    setup.Format = m_fileFormat;
    setup.VRefNum = 0;
    SourceEntry(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    return true;
}

bool XTwain::Hook(uint32_t hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam,
                  int32_t& result)
{
    TW_WINDOWMESSAGE msg{hWnd, message, wParam, lParam};
    TW_EVENT event;
    event.pEvent = &msg;
    event.TWMessage = MSG_NULL;
    const TW_UINT16 rc = SourceEntry(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    // No TWAIN message: either the source has used up the window message, or it belongs to the
    // program and goes on to the earlier hook.
    if (event.TWMessage == MSG_NULL) {
        if (rc == TWRC_DSEVENT) return true;
        return m_previousHook ? m_previousHook(hWnd, message, wParam, lParam, result) : false;
    }
    if (event.TWMessage == MSG_XFERREADY)
        Transfer();
    else if (event.TWMessage == MSG_CLOSEDSREQ)
        TerminateTwain();
    // Uses the saved rc, because TerminateTwain may by now have closed the source and cleared the
    // earlier hook.
    return rc == TWRC_DSEVENT;
}

int XTwain::Transfer()
{
    if (!NegotiateXFerMech()) {
        ShowError(48, kTransferName);
        return 1;
    }
    if (!NegotiateUnit() || !NegotiateBitDepth()) {
        ShowError(50, kTransferName);
        return 1;
    }
    TW_IMAGEINFO info;
    std::memset(&info, 0, sizeof(info));
    info.SamplesPerPixel = 1;
    info.PixelType = TWPT_GRAY;
    if (SourceEntry(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return 0;
    // Grey was asked for, but a source may keep to colour: RGB is let through, other types stop
    // here.
    if (info.PixelType != TWPT_GRAY && info.PixelType != TWPT_RGB) {
        ShowError(33, kTransferName);
        return 1;
    }
    TW_UINT16 rc = TWRC_SUCCESS;
    // MSG_ENDXFER follows each attempt, failed or not, and tells how many images wait: with three
    // pages the counts are 2, 1 and 0, and the loop runs three times. A count of -1, for an
    // unknown number, is not 0 either and goes on.
    for (;;) {
        rc = ImageXFer(&info);
        TW_PENDINGXFERS pending;
        std::memset(&pending, 0, sizeof(pending));
        if (SourceEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS)
            pending.Count = 0;
        if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
            ImageInit(&m_sourceIdentity, &info);
            if (pending.Count != 0) continue;
            break;
        }
        // One image failed: the rest are not transferred either.
        if (pending.Count != 0 &&
            SourceEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending) != TWRC_SUCCESS)
            pending.Count = 0;
        break;
    }
    // A cancel, such as a dismissed file name dialog, ends without a message.
    if (rc != TWRC_SUCCESS && rc != TWRC_CANCEL && rc != TWRC_XFERDONE)
        ShowXErrorMessage(XERROR(50), kTransferName);
    return rc == TWRC_SUCCESS ? 1 : 0;
}

TW_UINT16 XTwain::ImageXFer(TW_IMAGEINFO* info)
{
    switch (m_xferMech) {
    case TWSX_NATIVE:
        return NativeXFer();
    case TWSX_FILE:
        m_filePath[0] = 0;
        return FileXFer();
    case TWSX_MEMORY:
        return MemXFer(info);
    default:
        return TWRC_FAILURE;
    }
}

TW_UINT16 XTwain::NativeXFer()
{
    // Cleared first, so that a handle from an earlier transfer is not mistaken for the new one.
    // The bitmap then belongs to the program, and ImageInit frees it.
    m_nativeImage = nullptr;
    TW_UINT16 rc = SourceEntry(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &m_nativeImage);
    if (rc == TWRC_XFERDONE && reinterpret_cast<uintptr_t>(m_nativeImage) < 32) rc = TWRC_FAILURE;
    return rc;
}

// Lets DefaultPath confirm or replace the source's proposed name, and sends name and format back
// if the name changed. After the transfer the setup is read again, because the source may have
// used another name or format. A refused path cancels before anything is transferred.
TW_UINT16 XTwain::FileXFer()
{
    TW_SETUPFILEXFER setup;
    std::memset(&setup, 0, sizeof(setup));
    const TW_UINT16 got = SourceEntry(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup);
    if (got != TWRC_SUCCESS) return got;
    setup.FileName[sizeof(setup.FileName) - 1] = 0;
    CopyText(m_filePath, setup.FileName);
    m_filePath[sizeof(m_filePath) - 1] = 0;
    if (!DefaultPath(m_filePath)) return TWRC_CANCEL;
    if (std::strcmp(m_filePath, setup.FileName) != 0) {
        CopyText(setup.FileName, m_filePath);
        setup.Format = m_fileFormat;
        if (m_fileFormat == TWFF_TIFF) NegotiateCompression();
        SourceEntry(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
        // Tells ImageInit to reset the source's file setup after this image.
        m_fileSetupChanged = true;
    } else {
        m_fileSetupChanged = false;
    }
    const TW_UINT16 rc = SourceEntry(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    if (rc != TWRC_XFERDONE) return rc;
    SourceEntry(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup);
    setup.FileName[sizeof(setup.FileName) - 1] = 0;
    CopyText(m_filePath, setup.FileName);
    m_fileFormat = setup.Format;
    return TWRC_XFERDONE;
}

// One buffer of the source's preferred size serves all strips, so SetMemXFerData has to use up the
// data before it returns. TWRC_SUCCESS means a strip with more to follow, TWRC_XFERDONE the last
// strip, which still carries data.
TW_UINT16 XTwain::MemXFer(TW_IMAGEINFO* info)
{
    TW_SETUPMEMXFER setup;
    std::memset(&setup, 0, sizeof(setup));
    const TW_UINT16 got = SourceEntry(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    if (got != TWRC_SUCCESS) return got;
    TW_IMAGEMEMXFER strip;
    std::memset(&strip, 0, sizeof(strip));
    strip.Compression = TWON_DONTCARE16;
    strip.BytesPerRow = strip.Columns = strip.Rows = strip.XOffset = strip.YOffset =
        strip.BytesWritten = TWON_DONTCARE32;
    strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    strip.Memory.Length = setup.Preferred;
    void* buffer = setup.Preferred ? std::calloc(setup.Preferred, 1) : nullptr;
    if (!buffer) {
        ShowError(37, kTransferName);
        return TWRC_FAILURE;
    }
    strip.Memory.TheMem = buffer;
    for (;;) {
        const TW_UINT16 rc = SourceEntry(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc == TWRC_SUCCESS) {
            // A receiver that refuses a strip drops its half-built image itself, so no call with
            // two nulls follows here.
            if (!SetMemXFerData(info, &strip)) {
                std::free(buffer);
                return TWRC_FAILURE;
            }
            continue;
        }
        if (rc == TWRC_XFERDONE) {
            const bool ok = SetMemXFerData(info, &strip);
            std::free(buffer);
            return ok ? TWRC_XFERDONE : TWRC_FAILURE;
        }
        std::free(buffer);
        // Two nulls tell the receiver to discard the strips taken so far.
        SetMemXFerData(nullptr, nullptr);
        return rc;
    }
}
