/*
 * Drives one open SANE device on behalf of a TWAIN application. Entry sorts the triplets into
 * capability, window, event and transfer handlers, and m_state decides which of them may run.
 * Enabling moves state 4 to 5 and either opens the window or scans at once; StartScan then creates
 * a job, which a timer polls until ScanEnded takes the image and enters state 6. The application
 * learns of this through a posted message, which it must pass back to ProcessEvent, then fetches
 * the image and ends the transfer, which returns the source to state 5. Handlers report through
 * Fail and Succeed, which also keep the condition code.
 */
#include "platform/twain/sane_source.h"

#include "platform/sv/sysdepen.h"
#include "platform/sv/timer.h"
#include "platform/twain/image_output.h"
#include "platform/twain/sane_options.h"
#include "platform/twain/scan_job.h"
#include "platform/twain/source_dialog.h"
#include "platform/win/global_memory.h"

#include <sane/sane.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A bare name, not a full path: FileTransfer refuses it, so the application has to set its own
// file name before a file transfer.
constexpr const char* kDefaultFileName = "twain.tif";
// Memory strips of about this size, whole rows.
constexpr uint64_t kPreferredStrip = 256 * 1024;

// Rounds to the nearest 1/65536 and splits the result into a signed whole part and an unsigned
// fraction. 300 / 2.54 = 118.1102 becomes Whole 118, Frac 7224. Flooring keeps negatives
// consistent: -1.25 becomes Whole -2, Frac 49152, which FromFix32 adds up to -1.25 again.
TW_FIX32 ToFix32(double value)
{
    const int32_t v = int32_t(std::floor(value * 65536.0 + 0.5));
    TW_FIX32 f;
    f.Whole = TW_INT16(v >> 16);
    f.Frac = TW_UINT16(v & 0xFFFF);
    return f;
}

double FromFix32(TW_FIX32 f)
{
    return double(f.Whole) + double(f.Frac) / 65536.0;
}

// Carries a fixed-point value through the uint32_t item lists as raw memory, not as a number.
// WriteItem copies the four bytes unchanged for TWTY_FIX32, so the structure arrives intact in the
// container; comparing or calculating with these bits has no numeric meaning.
uint32_t Fix32Bits(TW_FIX32 f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof(f));
    return bits;
}

TW_FIX32 Fix32FromBits(uint32_t bits)
{
    TW_FIX32 f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Bytes one item takes in a container. Types not named here count as four bytes, and a frame is
// larger than the uint32_t that ReadItem and WriteItem work with, so callers that accept foreign
// containers check for a size of at most 4.
size_t ItemSize(TW_UINT16 type)
{
    switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return 2;
    case TWTY_FRAME:
        return sizeof(TW_FRAME);
    default:
        return 4;
    }
}

// Widens an item to 32 bits, extending the sign of signed types: the 16-bit pattern 0xFFFF gives
// 0xFFFFFFFF as TWTY_INT16 but 65535 as TWTY_UINT16. The copy through memcpy matters because p may
// not be aligned for the type.
uint32_t ReadItem(const uint8_t* p, TW_UINT16 type)
{
    switch (ItemSize(type)) {
    case 1:
        return type == TWTY_INT8 ? uint32_t(int32_t(int8_t(*p))) : *p;
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return type == TWTY_INT16 ? uint32_t(int32_t(int16_t(v))) : v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Counterpart of ReadItem: narrower types keep the low bits, so a sign-extended -1 is stored as
// 0xFFFF in a 16-bit item and reads back as -1.
void WriteItem(uint8_t* p, TW_UINT16 type, uint32_t value)
{
    switch (ItemSize(type)) {
    case 1:
        *p = uint8_t(value);
        break;
    case 2: {
        const uint16_t v = uint16_t(value);
        std::memcpy(p, &v, 2);
        break;
    }
    default:
        std::memcpy(p, &value, 4);
    }
}

// Builds a container in movable, zeroed global memory and returns it unlocked, or null when the
// allocation fails. Under TWAIN the application frees it after the query.
TW_HANDLE OneValue(TW_UINT16 type, uint32_t value)
{
    TW_HANDLE h = Win::GlobalAlloc(Win::GHND, sizeof(TW_ONEVALUE));
    if (!h) return nullptr;
    auto* one = static_cast<TW_ONEVALUE*>(Win::GlobalLock(h));
    one->ItemType = type;
    // Smaller items fill just part of the field; clearing it first leaves the remaining bytes
    // zero.
    one->Item = 0;
    WriteItem(reinterpret_cast<uint8_t*>(&one->Item), type, value);
    Win::GlobalUnlock(h);
    return h;
}

TW_HANDLE Enumeration(TW_UINT16 type, const std::vector<uint32_t>& items, uint32_t current,
                      uint32_t byDefault)
{
    // ItemList is declared as a short array at the end of the structure, so the size is taken from
    // its offset plus the real items rather than from sizeof.
    const size_t size = offsetof(TW_ENUMERATION, ItemList) + items.size() * ItemSize(type) + 1;
    TW_HANDLE h = Win::GlobalAlloc(Win::GHND, size);
    if (!h) return nullptr;
    auto* e = static_cast<TW_ENUMERATION*>(Win::GlobalLock(h));
    e->ItemType = type;
    e->NumItems = TW_UINT32(items.size());
    // Both indexes stay at 0 when the current or default value is not in the list, so such a value
    // is reported as the first item.
    e->CurrentIndex = 0;
    e->DefaultIndex = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        WriteItem(e->ItemList + i * ItemSize(type), type, items[i]);
        if (items[i] == current) e->CurrentIndex = TW_UINT32(i);
        if (items[i] == byDefault) e->DefaultIndex = TW_UINT32(i);
    }
    Win::GlobalUnlock(h);
    return h;
}

// The value an application sets: a one-value container's item, an
// enumeration's current item or a range's current value.
bool RequestedValue(const TW_CAPABILITY& cap, uint32_t& value, TW_UINT16& type)
{
    // The application made this block, so its real size is measured first and every structure is
    // checked against it before its fields are read. Item types wider than four bytes are refused,
    // as they do not fit into value.
    const size_t size = Win::GlobalSize(cap.hContainer);
    auto* p = static_cast<const uint8_t*>(Win::GlobalLock(cap.hContainer));
    if (!p) return false;
    bool ok = false;
    switch (cap.ConType) {
    case TWON_ONEVALUE:
        if (size >= sizeof(TW_ONEVALUE)) {
            auto* one = reinterpret_cast<const TW_ONEVALUE*>(p);
            type = one->ItemType;
            value = ReadItem(reinterpret_cast<const uint8_t*>(&one->Item), type);
            ok = ItemSize(type) <= 4;
        }
        break;
    case TWON_ENUMERATION:
        if (size >= offsetof(TW_ENUMERATION, ItemList)) {
            auto* e = reinterpret_cast<const TW_ENUMERATION*>(p);
            type = e->ItemType;
            const size_t item = ItemSize(type);
            // The index has to lie below NumItems and the item must also end inside the block,
            // since NumItems is merely what the application claims. For 2-byte items and index 2,
            // the block needs the header plus 6 bytes. Widening the index to size_t comes before
            // the addition.
            if (item <= 4 && e->CurrentIndex < e->NumItems &&
                offsetof(TW_ENUMERATION, ItemList) + (size_t(e->CurrentIndex) + 1) * item <= size) {
                value = ReadItem(e->ItemList + size_t(e->CurrentIndex) * item, type);
                ok = true;
            }
        }
        break;
    case TWON_RANGE:
        if (size >= sizeof(TW_RANGE)) {
            auto* r = reinterpret_cast<const TW_RANGE*>(p);
            type = r->ItemType;
            value = r->CurrentValue;
            ok = ItemSize(type) <= 4;
        }
        break;
    default:
        break;
    }
    // All paths after a successful lock leave through here, so a new case must break out of the
    // switch rather than return.
    Win::GlobalUnlock(cap.hContainer);
    return ok;
}

double UnitsPerInch(TW_UINT16 units, double dpi)
{
    switch (units) {
    case TWUN_CENTIMETERS:
        return 2.54;
    case TWUN_PICAS:
        return 6.0;
    case TWUN_POINTS:
        return 72.0;
    case TWUN_TWIPS:
        return 1440.0;
    case TWUN_PIXELS:
        return dpi > 0 ? dpi : 1.0;
    default:
        return 1.0;
    }
}

} // namespace

SaneSource::SaneSource(const TW_IDENTITY& identity, void* handle)
    : m_identity(identity), m_handle(handle), m_options(std::make_unique<SaneOptions>(handle))
{
    // The structure has no initializer in the class, so it is cleared here before the name and
    // format are filled in.
    std::memset(&m_fileSetup, 0, sizeof(m_fileSetup));
    std::strcpy(m_fileSetup.FileName, kDefaultFileName);
    m_fileSetup.Format = TWFF_TIFF;
}

SaneSource::~SaneSource()
{
    // The timer goes first so that no tick reaches a job being destroyed, and the job goes before
    // sane_close because it works on the same handle.
    m_poll.reset();
    m_job.reset(); // cancels and waits
    m_dialog.reset();
    // Destroying the source while it is still enabled would otherwise leave the application's
    // window disabled. The window is looked up again because it may be gone by now.
    if (m_parentDisabled)
        if (SV::Window* parent = SV::Sysdepen::GetSVWindow(m_parent)) parent->Enable();
    sane_close(static_cast<SANE_Handle>(m_handle));
}

// Stores the condition that the application can ask for afterwards and returns the code for the
// current call. Handlers end in Fail or Succeed so that the stored condition belongs to the latest
// operation.
TW_UINT16 SaneSource::Fail(TW_UINT16 condition, TW_UINT16 rc)
{
    m_condition = condition;
    return rc;
}

TW_UINT16 SaneSource::Succeed(TW_UINT16 rc)
{
    m_condition = TWCC_SUCCESS;
    return rc;
}

// Checks the data pointer centrally, so the handlers dereference it without testing. The origin is
// ignored. A null pointer yields TWCC_BADVALUE or TWCC_BADPROTOCOL depending on the operation.
TW_UINT16 SaneSource::Entry(TW_IDENTITY*, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF data)
{
    if (group == DG_CONTROL) {
        switch (dat) {
        case DAT_CAPABILITY:
            if (!data) return Fail(TWCC_BADVALUE);
            return Capability(msg, static_cast<TW_CAPABILITY*>(data));
        case DAT_EVENT:
            if (msg != MSG_PROCESSEVENT || !data) return Fail(TWCC_BADPROTOCOL);
            return ProcessEvent(static_cast<TW_EVENT*>(data));
        case DAT_PENDINGXFERS:
            if (!data) return Fail(TWCC_BADVALUE);
            return PendingTransfers(msg, static_cast<TW_PENDINGXFERS*>(data));
        case DAT_SETUPFILEXFER:
            if (!data) return Fail(TWCC_BADVALUE);
            return SetupFileTransfer(msg, static_cast<TW_SETUPFILEXFER*>(data));
        case DAT_SETUPMEMXFER:
            if (msg != MSG_GET || !data) return Fail(TWCC_BADPROTOCOL);
            return SetupMemoryTransfer(static_cast<TW_SETUPMEMXFER*>(data));
        case DAT_USERINTERFACE:
            if (!data) return Fail(TWCC_BADVALUE);
            return UserInterface(msg, static_cast<TW_USERINTERFACE*>(data));
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }
    if (group == DG_IMAGE && msg == MSG_GET && data) {
        switch (dat) {
        case DAT_IMAGEINFO:
            return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
        case DAT_IMAGENATIVEXFER:
            return NativeTransfer(static_cast<TW_HANDLE*>(data));
        case DAT_IMAGEFILEXFER:
            return FileTransfer();
        case DAT_IMAGEMEMXFER:
            return MemoryTransfer(static_cast<TW_IMAGEMEMXFER*>(data));
        default:
            break;
        }
    }
    // A file transfer has no data to pass, because the name comes from m_fileSetup; it is accepted
    // with a null pointer as well as with one that is set.
    if (group == DG_IMAGE && msg == MSG_GET && !data && dat == DAT_IMAGEFILEXFER)
        return FileTransfer();
    return Fail(TWCC_BADPROTOCOL);
}

// --- Capabilities ----------------------------------------------------------

int SaneSource::PixelType() const
{
    std::string mode;
    // The empty test matters: with no colour mode ColourMode may be empty too, and an empty mode
    // would then compare equal and count as colour. Modes other than the colour one are reported
    // as grey.
    if (m_options->GetString(kOptMode, mode) && !mode.empty() && mode == m_options->ColourMode())
        return TWPT_RGB;
    return TWPT_GRAY;
}

// Falls back to 8 when the device gives no depth.
int SaneSource::BitDepth() const
{
    double depth = 8;
    if (!m_options->GetNumber(kOptDepth, depth)) return 8;
    return int(depth);
}

// The result stays 0 if the option stores no number; ApplySettings and UnitsPerInch both allow for
// a resolution of 0.
double SaneSource::CurrentDpi() const
{
    double dpi = 0;
    m_options->GetNumber(kOptResolution, dpi);
    return dpi;
}

// Turns dots per inch into dots per current unit: 300 dpi is 300 / 2.54 = 118.11 in centimetres.
// In pixels the answer is 1, one dot for each pixel.
double SaneSource::ToUnits(double dpi) const
{
    return m_units == TWUN_PIXELS ? 1.0 : dpi / UnitsPerInch(m_units, dpi);
}

// Reverses ToUnits: 118.11 per centimetre times 2.54 gives 300 dpi. In pixels the value says
// nothing about density, so the device's present resolution is returned and setting it changes
// nothing.
double SaneSource::FromUnits(double value) const
{
    return m_units == TWUN_PIXELS ? CurrentDpi() : value * UnitsPerInch(m_units, value);
}

TW_UINT16 SaneSource::Capability(TW_UINT16 msg, TW_CAPABILITY* cap)
{
    // Queries are allowed in every state, changes just in state 4, before the source is enabled.
    // This keeps the transfer mechanism and the units stable while a scan or an image is under
    // way.
    switch (msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
        return GetCapability(msg, cap);
    case MSG_SET:
        if (m_state != 4) return Fail(TWCC_SEQERROR);
        return SetCapability(cap);
    case MSG_RESET:
        if (m_state != 4) return Fail(TWCC_SEQERROR);
        return ResetCapability(cap);
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SaneSource::GetCapability(TW_UINT16 msg, TW_CAPABILITY* cap)
{
    // Each capability as its list of values, its current and its default.
    TW_UINT16 type = TWTY_UINT16;
    std::vector<uint32_t> items;
    uint32_t current = 0;
    uint32_t byDefault = 0;
    // True for capabilities that MSG_GET answers with an enumeration; false makes it answer with
    // the current value alone.
    bool list = true;
    switch (cap->Cap) {
    case ICAP_XFERMECH:
        items = {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
        current = m_xferMech;
        byDefault = TWSX_NATIVE;
        break;
    case ICAP_PIXELTYPE:
        // A device that offers no choice of mode counts as grey, so the list does not end up empty
        // for it.
        if (!m_options->GreyMode().empty() || m_options->GetStringChoices(kOptMode).empty())
            items.push_back(TWPT_GRAY);
        if (!m_options->ColourMode().empty()) items.push_back(TWPT_RGB);
        current = uint32_t(PixelType());
        byDefault = TWPT_GRAY;
        break;
    case ICAP_BITDEPTH: {
        std::vector<double> depths;
        bool range = false;
        m_options->GetChoices(kOptDepth, depths, range);
        // Only depths that this source can handle are offered, whatever else the device lists. An
        // empty list from the device lets both through.
        for (int bits : {8, 16})
            if (depths.empty() ||
                std::find(depths.begin(), depths.end(), double(bits)) != depths.end())
                items.push_back(uint32_t(bits));
        current = uint32_t(BitDepth());
        byDefault = 8;
        break;
    }
    case ICAP_UNITS:
        items = {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PICAS, TWUN_POINTS, TWUN_TWIPS, TWUN_PIXELS};
        current = m_units;
        byDefault = TWUN_INCHES;
        break;
    case ICAP_COMPRESSION:
        items = {TWCP_NONE, TWCP_LZW};
        current = m_compression;
        byDefault = TWCP_NONE;
        break;
    case ICAP_IMAGEFILEFORMAT:
        items = {TWFF_TIFF, TWFF_BMP};
        current = m_fileSetup.Format;
        byDefault = TWFF_TIFF;
        break;
    // Current and default stay 0, which is the value of TWPF_CHOCOLATE.
    case ICAP_PIXELFLAVOR:
        items = {TWPF_CHOCOLATE};
        break;
    case CAP_XFERCOUNT:
        type = TWTY_INT16;
        // Sign extension keeps -1, meaning any number of images, intact until WriteItem cuts it to
        // 16 bits.
        current = uint32_t(int32_t(m_xferCount));
        byDefault = uint32_t(-1);
        list = false;
        break;
    // Both axes share one device option, so they report the same value, and the current value also
    // stands in for the default.
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        if (m_options->Find(kOptResolution) < 0) return Fail(TWCC_CAPUNSUPPORTED);
        type = TWTY_FIX32;
        current = byDefault = Fix32Bits(ToFix32(ToUnits(CurrentDpi())));
        list = false;
        break;
    }
    case ICAP_PHYSICALWIDTH:
    case ICAP_PHYSICALHEIGHT: {
        std::vector<double> values;
        bool range = false;
        const char* name = cap->Cap == ICAP_PHYSICALWIDTH ? kOptRight : kOptBottom;
        if (!m_options->GetChoices(name, values, range) || values.empty())
            return Fail(TWCC_CAPUNSUPPORTED);
        // The largest value the right or bottom edge can take is the size of the scan area. The
        // test above ensures that there is an element to dereference.
        double extent = *std::max_element(values.begin(), values.end());
        // Millimetres go through inches into the current unit: 216 mm is 8.504 inches, times 2.54
        // gives 21.6 centimetres.
        if (m_options->IsMillimetres(name)) {
            const double inches = extent / 25.4;
            extent = m_units == TWUN_PIXELS ? inches * CurrentDpi()
                                            : inches * UnitsPerInch(m_units, CurrentDpi());
        }
        type = TWTY_FIX32;
        current = byDefault = Fix32Bits(ToFix32(extent));
        list = false;
        break;
    }
    default:
        return Fail(TWCC_CAPUNSUPPORTED);
    }
    TW_HANDLE h = nullptr;
    if (msg == MSG_GET && list) {
        h = Enumeration(type, items, current, byDefault);
        cap->ConType = TWON_ENUMERATION;
    } else {
        h = OneValue(type, msg == MSG_GETDEFAULT ? byDefault : current);
        cap->ConType = TWON_ONEVALUE;
    }
    if (!h) return Fail(TWCC_LOWMEMORY);
    cap->hContainer = h;
    return Succeed();
}

TW_UINT16 SaneSource::SetCapability(TW_CAPABILITY* cap)
{
    uint32_t value = 0;
    TW_UINT16 type = 0;
    // Read before the capability is looked at, so a container that cannot be read gives
    // TWCC_BADVALUE even for an unsupported capability.
    if (!RequestedValue(*cap, value, type)) return Fail(TWCC_BADVALUE);
    switch (cap->Cap) {
    case ICAP_XFERMECH:
        if (value != TWSX_NATIVE && value != TWSX_FILE && value != TWSX_MEMORY)
            return Fail(TWCC_BADVALUE);
        m_xferMech = TW_UINT16(value);
        return Succeed();
    case ICAP_UNITS:
        // Relies on the TWAIN unit constants running without gaps from 0 for inches to 5 for
        // pixels.
        if (value > TWUN_PIXELS) return Fail(TWCC_BADVALUE);
        m_units = TW_UINT16(value);
        return Succeed();
    case ICAP_COMPRESSION:
        if (value != TWCP_NONE && value != TWCP_LZW) return Fail(TWCC_BADVALUE);
        m_compression = TW_UINT16(value);
        return Succeed();
    case ICAP_IMAGEFILEFORMAT:
        if (value != TWFF_TIFF && value != TWFF_BMP) return Fail(TWCC_BADVALUE);
        m_fileSetup.Format = TW_UINT16(value);
        return Succeed();
    case ICAP_PIXELFLAVOR:
        return value == TWPF_CHOCOLATE ? Succeed() : Fail(TWCC_BADVALUE);
    case CAP_XFERCOUNT: {
        // Going through 16 bits makes -1 come out right whether the application sent it as 0xFFFF
        // in an unsigned item or as a sign-extended signed one. Zero and anything below -1 are
        // refused.
        const int32_t count = int32_t(int16_t(uint16_t(value)));
        if (count == 0 || count < -1) return Fail(TWCC_BADVALUE);
        m_xferCount = TW_INT16(count);
        return Succeed();
    }
    case ICAP_PIXELTYPE: {
        // An unknown pixel type and a mode the device lacks both end as an empty string, so one
        // test refuses both.
        const std::string mode =
            value == TWPT_GRAY ? m_options->GreyMode()
                               : (value == TWPT_RGB ? m_options->ColourMode() : std::string());
        if (mode.empty()) return Fail(TWCC_BADVALUE);
        return m_options->SetString(kOptMode, mode) ? Succeed() : Fail(TWCC_BADVALUE);
    }
    case ICAP_BITDEPTH: {
        if (value != 8 && value != 16) return Fail(TWCC_BADVALUE);
        double depth = double(value);
        // If the call leaves another number in depth than the one asked for, the request counts as
        // refused.
        if (!m_options->SetNumber(kOptDepth, depth) || int(depth) != int(value))
            return Fail(TWCC_BADVALUE);
        return Succeed();
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        // The value holds raw TW_FIX32 bits, so any other item type would be misread here. The
        // number is taken in the current unit, which means an application has to set ICAP_UNITS
        // before the resolution. Setting either axis changes both.
        if (type != TWTY_FIX32) return Fail(TWCC_BADVALUE);
        double dpi = FromUnits(FromFix32(Fix32FromBits(value)));
        if (dpi <= 0 || !m_options->SetNumber(kOptResolution, dpi)) return Fail(TWCC_BADVALUE);
        return Succeed();
    }
    default:
        return Fail(TWCC_CAPUNSUPPORTED);
    }
}

TW_UINT16 SaneSource::ResetCapability(TW_CAPABILITY* cap)
{
    switch (cap->Cap) {
    case ICAP_XFERMECH:
        m_xferMech = TWSX_NATIVE;
        break;
    case ICAP_UNITS:
        m_units = TWUN_INCHES;
        break;
    case ICAP_COMPRESSION:
        m_compression = TWCP_NONE;
        break;
    case ICAP_IMAGEFILEFORMAT:
        m_fileSetup.Format = TWFF_TIFF;
        break;
    case CAP_XFERCOUNT:
        m_xferCount = -1;
        break;
    // For capabilities not held by the source nothing is reset; the call below answers with their
    // current value, or with TWCC_CAPUNSUPPORTED.
    default:
        break;
    }
    return GetCapability(MSG_GETCURRENT, cap);
}

// --- User interface and scanning ---------------------------------------

ScanSettings SaneSource::ReadSettings() const
{
    // Lengths become whole tenths of a millimetre if the device measures in millimetres, otherwise
    // its own numbers are rounded. Edges at 10.5 and 110.5 mm give left 105 and width 1000. The
    // unit of the left edge is applied to all four edges.
    ScanSettings s;
    s.colour = PixelType() == TWPT_RGB;
    s.bits = BitDepth() == 16 ? 16 : 8;
    s.resolution = int(std::lround(CurrentDpi()));
    const double scale = m_options->IsMillimetres(kOptLeft) ? 10.0 : 1.0;
    double left = 0, top = 0, right = 0, bottom = 0;
    m_options->GetNumber(kOptLeft, left);
    m_options->GetNumber(kOptTop, top);
    m_options->GetNumber(kOptRight, right);
    m_options->GetNumber(kOptBottom, bottom);
    s.left = int(std::lround(left * scale));
    s.top = int(std::lround(top * scale));
    s.width = int(std::lround((right - left) * scale));
    s.height = int(std::lround((bottom - top) * scale));
    return s;
}

// Writes the settings to the device one by one and stops at the first refusal; what was set before
// that stays set. Options that cannot be set are skipped rather than treated as errors. In SANE
// one option may change the values or limits of others, so the order of mode, depth, resolution
// and area can affect the result.
bool SaneSource::ApplySettings(const ScanSettings& s)
{
    const std::string mode = s.colour ? m_options->ColourMode() : m_options->GreyMode();
    if (!mode.empty() && m_options->IsSettable(kOptMode) && !m_options->SetString(kOptMode, mode))
        return false;
    if (m_options->IsSettable(kOptDepth)) {
        double depth = s.bits;
        if (!m_options->SetNumber(kOptDepth, depth)) return false;
    }
    if (m_options->IsSettable(kOptResolution) && s.resolution > 0) {
        std::vector<double> values;
        bool range = false;
        double dpi = s.resolution;
        // From a fixed list the nearest value is taken, since the device knows no others: 290
        // becomes 300 in the list 100, 200, 300. On a tie the earlier entry wins, so 250 becomes
        // 200. In a range the number is passed as it is.
        if (m_options->GetChoices(kOptResolution, values, range) && !range && !values.empty())
            dpi = *std::min_element(values.begin(), values.end(), [&](double a, double b) {
                return std::fabs(a - s.resolution) < std::fabs(b - s.resolution);
            });
        if (!m_options->SetNumber(kOptResolution, dpi)) return false;
    }
    // An empty area leaves the device's own area untouched.
    if (m_options->IsSettable(kOptLeft) && m_options->IsSettable(kOptRight) && s.width > 0 &&
        s.height > 0) {
        const double scale = m_options->IsMillimetres(kOptLeft) ? 10.0 : 1.0;
        // Undoes the scaling of ReadSettings: 105 tenths become 10.5 mm. The scale is a double, so
        // the division keeps the fraction.
        double left = s.left / scale, top = s.top / scale;
        double right = (s.left + s.width) / scale, bottom = (s.top + s.height) / scale;
        if (!m_options->SetNumber(kOptLeft, left) || !m_options->SetNumber(kOptTop, top) ||
            !m_options->SetNumber(kOptRight, right) || !m_options->SetNumber(kOptBottom, bottom))
            return false;
    }
    return true;
}

TW_UINT16 SaneSource::UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui)
{
    if (msg == MSG_ENABLEDS) {
        if (m_state != 4) return Fail(TWCC_SEQERROR);
        m_showUI = ui->ShowUI != 0;
        m_parent = uint32_t(reinterpret_cast<uintptr_t>(ui->hParent));
        // Has to come before StartScan, which does nothing outside state 5.
        m_state = 5;
        if (!m_showUI) {
            StartScan();
            return Succeed();
        }
        ScanChoices choices;
        choices.grey = !m_options->GreyMode().empty();
        choices.colour = !m_options->ColourMode().empty();
        std::vector<double> values;
        bool range = false;
        m_options->GetChoices(kOptDepth, values, range);
        const bool depthSettable = m_options->IsSettable(kOptDepth);
        // A device whose depth cannot be set is offered as 8 bits alone.
        choices.bits8 = !depthSettable || std::count(values.begin(), values.end(), 8.0) > 0;
        choices.bits16 = depthSettable && std::count(values.begin(), values.end(), 16.0) > 0;
        choices.resolution = m_options->IsSettable(kOptResolution);
        if (m_options->GetChoices(kOptResolution, values, range) && !values.empty()) {
            // The minimum is rounded up and the maximum cut down, so that whole numbers between
            // them stay within the device's limits: 72.5 gives 73 as the lowest.
            choices.minResolution = int(std::ceil(*std::min_element(values.begin(), values.end())));
            choices.maxResolution = int(*std::max_element(values.begin(), values.end()));
        }
        choices.millimetres = m_options->IsMillimetres(kOptLeft);
        choices.area = m_options->IsSettable(kOptLeft) && m_options->IsSettable(kOptRight);
        // The window works in the same tenths as ScanSettings, so a limit of 216.5 mm is passed as
        // 2165.
        const double scale = choices.millimetres ? 10.0 : 1.0;
        if (m_options->GetChoices(kOptRight, values, range) && !values.empty())
            choices.maxWidth = int(*std::max_element(values.begin(), values.end()) * scale);
        if (m_options->GetChoices(kOptBottom, values, range) && !values.empty())
            choices.maxHeight = int(*std::max_element(values.begin(), values.end()) * scale);

        std::string title = m_identity.ProductName;
        if (m_identity.ProductFamily[0])
            title = std::string(m_identity.Manufacturer) + " " + m_identity.ProductFamily + " (" +
                    m_identity.ProductName + ")";
        m_dialog = std::make_unique<DlgScanSource>(title, choices, ReadSettings());
        // The callbacks hold a plain pointer to this source. That works because the source owns
        // the dialog and destroys it in its own destructor.
        m_dialog->onScan = [this] { StartScan(); };
        m_dialog->onCancel = [this] { CancelScan(); };
        // Closing the window merely asks the application to disable the source; the dialog is
        // destroyed when MSG_DISABLEDS arrives.
        m_dialog->onClose = [this] {
            CancelScan();
            Post(MSG_CLOSEDSREQ);
        };
        if (ui->ModalUI) {
            if (SV::Window* parent = SV::Sysdepen::GetSVWindow(m_parent)) {
                // A window that was already disabled is left alone and not remembered, so
                // disabling the source later does not enable it against the application's will.
                if (parent->IsEnabled()) {
                    parent->Disable();
                    m_parentDisabled = true;
                }
            }
        }
        m_dialog->Show();
        m_dialog->ToTop();
        return Succeed();
    }
    if (msg == MSG_DISABLEDS) {
        // Allowed from states 5, 6 and 7: a running scan is ended and an image not yet fetched is
        // dropped. The timer stops before the job goes, for the same reason as in the destructor.
        if (m_state < 5) return Fail(TWCC_SEQERROR);
        m_poll.reset();
        m_job.reset();
        m_image.reset();
        m_pending = 0;
        m_dialog.reset();
        if (m_parentDisabled) {
            if (SV::Window* parent = SV::Sysdepen::GetSVWindow(m_parent)) parent->Enable();
            m_parentDisabled = false;
        }
        m_state = 4;
        return Succeed();
    }
    return Fail(TWCC_BADPROTOCOL);
}

bool SaneSource::IsScanning() const
{
    return m_job && m_job->IsRunning();
}

void SaneSource::StartScan()
{
    // A scan starts only when enabled with no job running. With an image waiting the state is 6 or
    // 7, so a new scan cannot replace it before its transfer ends.
    if (m_state != 5 || IsScanning()) return;
    // Without a window the device keeps the options that the capabilities set. A refusal leaves
    // the state at 5, so the user can change the settings and try again.
    if (m_dialog && !ApplySettings(m_dialog->GetSettings())) {
        m_dialog->SetStatus("The scanner does not take these settings.");
        return;
    }
    // Noted now and put into the image at the end, so the image carries the resolution it was
    // scanned with.
    m_scanDpi = CurrentDpi();
    m_job = std::make_unique<ScanJob>(m_handle);
    m_job->Start();
    // The timer is created once and reused by later scans until the source is disabled.
    if (!m_poll) {
        m_poll = std::make_unique<SV::AutoTimer>();
        m_poll->SetTimeout(40);
        m_poll->SetTimeoutHdl(LINK(this, SaneSource, PollHdl));
    }
    m_poll->Start();
    if (m_dialog) {
        m_dialog->SetScanning(true);
        m_dialog->SetStatus("Scanning...");
    }
}

// Asks the job to stop and returns; the job is cleared away when PollHdl sees that it no longer
// runs.
void SaneSource::CancelScan()
{
    if (m_job) m_job->Cancel();
}

// Watches the job from the timer, so the dialog and m_state are changed here and not by the
// scanning thread.
int32_t SaneSource::PollHdl(SV::AutoTimer*)
{
    if (!m_job) {
        m_poll->Stop();
        return 0;
    }
    if (m_job->IsRunning()) {
        if (m_dialog) m_dialog->SetProgress(m_job->GetProgress());
        return 0;
    }
    // Stopped before ScanEnded, which destroys the job this handler polls.
    m_poll->Stop();
    ScanEnded();
    return 0;
}

// Needs a job that has finished. Success leads to state 6 and one pending image; failure or
// cancelling leaves state 5, where the window can start another scan.
void SaneSource::ScanEnded()
{
    m_job->Wait();
    const ScanJob::State state = m_job->GetState();
    if (state == ScanJob::DONE) {
        m_image = m_job->TakeImage();
        m_job.reset();
        m_image->xDpi = m_image->yDpi = m_scanDpi;
        m_pending = 1;
        m_memoryRow = 0;
        m_transferred = false;
        // Set before the message is posted, because ProcessEvent passes MSG_XFERREADY on in state
        // 6 alone.
        m_state = 6;
        if (m_dialog) {
            m_dialog->SetProgress(1000);
            m_dialog->SetBusy(true);
            m_dialog->SetStatus("Transferring the image...");
        }
        Post(MSG_XFERREADY);
        return;
    }
    // Copied first, since the job that holds the text is destroyed on the next line.
    const std::string error = m_job->GetError();
    m_job.reset();
    if (m_dialog) {
        m_dialog->SetScanning(false);
        m_dialog->SetStatus(state == ScanJob::CANCELLED ? "Scan cancelled." : error);
    }
    // Without a window nobody could scan again: the application may close.
    if (!m_showUI) Post(MSG_CLOSEDSREQ);
}

// Carries the source's Id so that ProcessEvent can tell its own messages from those of another
// source posting to the same window.
void SaneSource::Post(TW_UINT16 message)
{
    SV::Sysdepen::PostMessage(m_parent, kSourceEventMessage, m_identity.Id, message);
}

TW_UINT16 SaneSource::ProcessEvent(TW_EVENT* event)
{
    event->TWMessage = MSG_NULL;
    auto* message = static_cast<const TW_WINDOWMESSAGE*>(event->pEvent);
    // Anything not posted by this source goes back as TWRC_NOTDSEVENT, which tells the application
    // to dispatch it itself. That is not an error, so the condition is TWCC_SUCCESS.
    if (m_state < 5 || !message || message->message != kSourceEventMessage ||
        message->wParam != m_identity.Id)
        return Fail(TWCC_SUCCESS, TWRC_NOTDSEVENT);
    const auto posted = TW_UINT16(message->lParam);
    // A ready message that an end of the transfers overtook is stale.
    if (posted != MSG_XFERREADY || m_state == 6) event->TWMessage = posted;
    return Succeed(TWRC_DSEVENT);
}

// --- Transfers ----------------------------------------------------------

void SaneSource::EndTransfers()
{
    m_image.reset();
    m_pending = 0;
    m_state = 5;
    if (m_dialog) {
        m_dialog->SetScanning(false);
        m_dialog->SetStatus(m_transferred ? "Image transferred." : "Transfer stopped.");
    }
    if (!m_showUI) Post(MSG_CLOSEDSREQ);
}

TW_UINT16 SaneSource::PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending)
{
    switch (msg) {
    case MSG_GET:
        pending->Count = m_pending;
        return Succeed();
    case MSG_ENDXFER:
        // Accepted in state 6 too, where it discards an image that was never fetched. ScanEnded
        // sets the count to 1, so the first call brings it to 0 and ends the transfers.
        if (m_state != 6 && m_state != 7) return Fail(TWCC_SEQERROR);
        if (m_pending > 0) --m_pending;
        pending->Count = m_pending;
        if (m_pending == 0)
            EndTransfers();
        else
            m_state = 6;
        return Succeed();
    case MSG_RESET:
        // Refused in state 7: a transfer that has begun is finished with MSG_ENDXFER.
        if (m_state != 6) return Fail(TWCC_SEQERROR);
        pending->Count = 0;
        EndTransfers();
        return Succeed();
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SaneSource::SetupFileTransfer(TW_UINT16 msg, TW_SETUPFILEXFER* setup)
{
    switch (msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
        *setup = m_fileSetup;
        return Succeed();
    // Answers from the constants and leaves the stored setup alone, unlike MSG_RESET, which
    // overwrites it.
    case MSG_GETDEFAULT:
        std::memset(setup, 0, sizeof(*setup));
        std::strcpy(setup->FileName, kDefaultFileName);
        setup->Format = TWFF_TIFF;
        return Succeed();
    case MSG_SET:
        if (m_state < 4 || m_state > 6) return Fail(TWCC_SEQERROR);
        if (setup->Format != TWFF_TIFF && setup->Format != TWFF_BMP) return Fail(TWCC_BADVALUE);
        // The format is shared with ICAP_IMAGEFILEFORMAT, so whichever is set last counts. The
        // path itself is not examined until FileTransfer.
        m_fileSetup = *setup;
        // The name comes from the application and may fill the whole array; ending it here lets
        // FileTransfer read it as a C string.
        m_fileSetup.FileName[sizeof(m_fileSetup.FileName) - 1] = 0;
        return Succeed();
    case MSG_RESET:
        std::memset(&m_fileSetup, 0, sizeof(m_fileSetup));
        std::strcpy(m_fileSetup.FileName, kDefaultFileName);
        m_fileSetup.Format = TWFF_TIFF;
        *setup = m_fileSetup;
        return Succeed();
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

// Suggests buffer sizes in whole rows. Before there is an image the row length is worked out from
// the device's parameters. A colour row of 2550 pixels at 8 bits takes 7650 bytes; 262144 / 7650
// gives 34 rows, so 260100 bytes are preferred. A row longer than the preferred strip still gets
// one full row.
TW_UINT16 SaneSource::SetupMemoryTransfer(TW_SETUPMEMXFER* setup)
{
    uint64_t rowBytes = 0;
    if (m_image) {
        rowBytes = m_image->RowBytes();
    } else {
        SANE_Parameters p;
        if (sane_get_parameters(static_cast<SANE_Handle>(m_handle), &p) == SANE_STATUS_GOOD)
            rowBytes = uint64_t(std::max(p.pixels_per_line, 0)) *
                       (p.format == SANE_FRAME_GRAY ? 1u : 3u) * (p.depth > 8 ? 2u : 1u);
    }
    // Keeps the division below from dividing by zero when no row length is known.
    rowBytes = std::max<uint64_t>(rowBytes, 1);
    const uint64_t rows = std::max<uint64_t>(kPreferredStrip / rowBytes, 1);
    setup->MinBufSize = TW_UINT32(std::min<uint64_t>(rowBytes, 0xFFFFFFFFu));
    setup->MaxBufSize = TWON_DONTCARE32;
    setup->Preferred = TW_UINT32(std::min<uint64_t>(rows * rowBytes, 0xFFFFFFFFu));
    return Succeed();
}

TW_UINT16 SaneSource::ImageInfo(TW_IMAGEINFO* info)
{
    if ((m_state != 6 && m_state != 7) || !m_image) return Fail(TWCC_SEQERROR);
    std::memset(info, 0, sizeof(*info));
    // Given in the current unit, like the resolution capabilities, so both agree for the
    // application.
    info->XResolution = ToFix32(ToUnits(m_image->xDpi));
    info->YResolution = ToFix32(ToUnits(m_image->yDpi));
    info->ImageWidth = m_image->width;
    info->ImageLength = m_image->height;
    info->SamplesPerPixel = TW_INT16(m_image->channels);
    for (int i = 0; i < m_image->channels; ++i)
        info->BitsPerSample[i] = TW_INT16(m_image->bitsPerSample);
    info->BitsPerPixel = TW_INT16(m_image->channels * m_image->bitsPerSample);
    info->Planar = 0;
    info->PixelType = m_image->channels == 3 ? TWPT_RGB : TWPT_GRAY;
    // Compression applies to TIFF files alone; native and memory transfers and BMP files are
    // reported as uncompressed, whatever ICAP_COMPRESSION holds.
    info->Compression =
        m_xferMech == TWSX_FILE && m_fileSetup.Format == TWFF_TIFF ? m_compression : TWCP_NONE;
    return Succeed();
}

TW_UINT16 SaneSource::NativeTransfer(TW_HANDLE* handle)
{
    // Requires state 6, so the image is handed out natively once; after success the application
    // has to end the transfer. A failure leaves state 6 and the image in place, so the call can be
    // repeated.
    if (m_state != 6 || !m_image) return Fail(TWCC_SEQERROR);
    if (m_xferMech != TWSX_NATIVE) return Fail(TWCC_SEQERROR);
    TW_HANDLE bitmap = ImageOutput::MakeNativeBitmap(*m_image);
    if (!bitmap) return Fail(TWCC_LOWMEMORY);
    *handle = bitmap;
    m_state = 7;
    m_transferred = true;
    return Succeed(TWRC_XFERDONE);
}

TW_UINT16 SaneSource::FileTransfer()
{
    if (m_state != 6 || !m_image) return Fail(TWCC_SEQERROR);
    if (m_xferMech != TWSX_FILE) return Fail(TWCC_SEQERROR);
    const std::string path = m_fileSetup.FileName;
    // Only a full path: a relative one would land wherever the program
    // happens to run.
    if (path.empty() || path[0] != '/') return Fail(TWCC_BADVALUE);
    std::string error;
    if (m_fileSetup.Format == TWFF_BMP)
        error = ImageOutput::WriteBmp(*m_image, path);
    else if (m_fileSetup.Format == TWFF_TIFF)
        error = ImageOutput::WriteTiff(*m_image, path, m_compression == TWCP_LZW);
    else
        return Fail(TWCC_BADVALUE);
    // The state stays 6, so the application can set another file and try again while the image is
    // kept.
    if (!error.empty()) {
        if (m_dialog) m_dialog->SetStatus(error);
        return Fail(TWCC_OPERATIONERROR);
    }
    m_state = 7;
    m_transferred = true;
    return Succeed(TWRC_XFERDONE);
}

// Hands the image out in strips over several calls, with m_memoryRow marking where the next one
// starts. The first strip moves the state to 7 and later ones continue there. TWRC_SUCCESS means
// more rows follow, TWRC_XFERDONE comes with the last.
TW_UINT16 SaneSource::MemoryTransfer(TW_IMAGEMEMXFER* strip)
{
    if ((m_state != 6 && m_state != 7) || !m_image) return Fail(TWCC_SEQERROR);
    if (m_xferMech != TWSX_MEMORY) return Fail(TWCC_SEQERROR);
    // All rows have been delivered; the application must end the transfer instead of asking for
    // more.
    if (m_memoryRow >= m_image->height) return Fail(TWCC_SEQERROR);
    const uint64_t rowBytes = m_image->RowBytes();
    const uint64_t length = strip->Memory.Length;
    // Strips hold whole rows, so a buffer shorter than one row is refused. The second test keeps
    // BytesPerRow within 32 bits.
    if (length < rowBytes || rowBytes > 0xFFFFFFFFu) return Fail(TWCC_BADVALUE);
    uint8_t* memory = nullptr;
    const bool isHandle = (strip->Memory.Flags & TWMF_HANDLE) != 0;
    if (isHandle) {
        // The block behind the handle must be as large as the length claimed for it, as the copy
        // relies on that length.
        if (Win::GlobalSize(strip->Memory.TheMem) < length) return Fail(TWCC_BADVALUE);
        memory = static_cast<uint8_t*>(Win::GlobalLock(strip->Memory.TheMem));
    } else {
        memory = static_cast<uint8_t*>(strip->Memory.TheMem);
    }
    if (!memory) return Fail(TWCC_BADVALUE);
    const uint64_t remaining = uint64_t(m_image->height - m_memoryRow);
    // As many whole rows as fit, but no more than are left: a 20000-byte buffer with 7650-byte
    // rows takes 2 rows and reports 15300 bytes written.
    const auto rows = int32_t(std::min(remaining, length / rowBytes));
    ImageOutput::CopyRows(*m_image, m_memoryRow, rows, memory, size_t(rowBytes));
    if (isHandle) Win::GlobalUnlock(strip->Memory.TheMem);
    strip->Compression = TWCP_NONE;
    strip->BytesPerRow = TW_UINT32(rowBytes);
    strip->Columns = TW_UINT32(m_image->width);
    strip->Rows = TW_UINT32(rows);
    strip->XOffset = 0;
    strip->YOffset = TW_UINT32(m_memoryRow);
    strip->BytesWritten = TW_UINT32(uint64_t(rows) * rowBytes);
    m_memoryRow += rows;
    m_state = 7;
    if (m_memoryRow < m_image->height) return Succeed();
    m_transferred = true;
    return Succeed(TWRC_XFERDONE);
}
