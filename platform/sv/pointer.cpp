/*
 * Turns pointer pictures from three sources (character rows, AND/XOR masks, a resource record)
 * into one grid of pixel kinds, from which ImplGetCursor builds a toolkit cursor when first asked.
 * Standard kinds carry no grid and take a toolkit shape instead. Copies of a pointer share the
 * grid and its finished cursor. The static methods work on one position and one confinement for
 * the whole process, kept apart from any Pointer object and held without a lock.
 */
#include "platform/sv/pointer.h"

#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>

namespace SV {

namespace {

// Side length of each picture in pixels. The mask constructor relies on it being a multiple of 8,
// since a mask row takes kSize / 8 = 4 bytes.
constexpr int kSize = 32;

// Opposite edges and corners share one two-headed shape, and the pen and the magnifier both show
// as a cross. POINTER_USER has no case because a pointer of that style has a picture and does not
// get here.
Qt::CursorShape ShapeOf(PointerStyle eStyle)
{
    switch (eStyle) {
    case POINTER_ARROW:
        return Qt::ArrowCursor;
    case POINTER_NULL:
        return Qt::BlankCursor;
    case POINTER_WAIT:
        return Qt::WaitCursor;
    case POINTER_TEXT:
        return Qt::IBeamCursor;
    case POINTER_HELP:
        return Qt::WhatsThisCursor;
    case POINTER_CROSS:
        return Qt::CrossCursor;
    case POINTER_MOVE:
        return Qt::SizeAllCursor;
    case POINTER_NSIZE:
    case POINTER_SSIZE:
        return Qt::SizeVerCursor;
    case POINTER_WSIZE:
    case POINTER_ESIZE:
        return Qt::SizeHorCursor;
    case POINTER_NWSIZE:
    case POINTER_SESIZE:
        return Qt::SizeFDiagCursor;
    case POINTER_NESIZE:
    case POINTER_SWSIZE:
        return Qt::SizeBDiagCursor;
    case POINTER_HSPLIT:
    case POINTER_HSIZEBAR:
        return Qt::SplitHCursor;
    case POINTER_VSPLIT:
    case POINTER_VSIZEBAR:
        return Qt::SplitVCursor;
    case POINTER_HAND:
        return Qt::OpenHandCursor;
    case POINTER_REFHAND:
        return Qt::PointingHandCursor;
    case POINTER_NOTALLOWED:
        return Qt::ForbiddenCursor;
    case POINTER_PEN:
        return Qt::CrossCursor;
    case POINTER_MAGNIFY:
        return Qt::CrossCursor;
    case POINTER_APPWAIT:
        return Qt::BusyCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

struct PointerData
{
    // Pixel kinds, row by row: 0 transparent, 1 black, 2 white.
    std::array<uint8_t, kSize * kSize> aPixels{};
    T_POINT<short> aHotSpot;
    // Built once by ImplGetCursor and then reused by every Pointer sharing this data, so changing
    // the pixels or the hot spot afterwards would not show.
    mutable std::unique_ptr<QCursor> pCursor;
};

Pointer::Pointer() = default;

// POINTER_USER without a picture becomes the arrow. This keeps the rule that the style is
// POINTER_USER exactly when mpData is set.
Pointer::Pointer(PointerStyle eStyle) : meStyle(eStyle == POINTER_USER ? POINTER_ARROW : eStyle) {}

Pointer::Pointer(const char* const* ppRows, uint16_t nRows, const T_POINT<short>& rHotSpot)
    : meStyle(POINTER_USER), mpData(std::make_shared<PointerData>())
{
    mpData->aHotSpot = rHotSpot;
    // A null ppRows, a null row or a row ending early leaves its pixels at 0, transparent. Rows
    // and characters beyond 32 are ignored.
    for (int y = 0; y < kSize && y < nRows && ppRows; ++y) {
        const char* pRow = ppRows[y];
        if (!pRow) continue;
        for (int x = 0; x < kSize && pRow[x]; ++x)
            mpData->aPixels[y * kSize + x] = pRow[x] == '#' ? 1 : pRow[x] == 'o' ? 2 : 0;
    }
}

// Delegating to the default constructor first means that the early return below leaves a complete
// arrow.
Pointer::Pointer(const ResId& rResId) : Pointer()
{
    const ResMgr* pMgr = rResId.GetManager();
    const ResEntry* pEntry =
        pMgr && pMgr->IsValid() ? pMgr->Find(RSC_POINTER, rResId.GetId()) : nullptr;
    ResImage aImage;
    if (!pEntry || !ResFile::MakeImage(*pEntry, aImage)) return;
    meStyle = POINTER_USER;
    mpData = std::make_shared<PointerData>();
    mpData->aHotSpot = T_POINT<short>(short(aImage.hotX), short(aImage.hotY));
    for (int32_t y = 0; y < kSize && y < aImage.height; ++y)
        for (int32_t x = 0; x < kSize && x < aImage.width; ++x) {
            // Rows are image.width apart, not kSize. A larger picture is cut to its top-left 32 x
            // 32 pixels, a smaller one leaves the rest transparent.
            const uint32_t nArgb = aImage.argb[size_t(y) * size_t(aImage.width) + size_t(x)];
            if ((nArgb >> 24) == 0) continue; // transparent
            // Only pure white stays white; every other colour that is not fully transparent turns
            // black. So 0x80FFFFFF gives 2 and 0xFFFEFEFE gives 1.
            mpData->aPixels[y * kSize + x] = (nArgb & 0xFFFFFF) == 0xFFFFFF ? 2 : 1;
        }
}

Pointer::Pointer(const uint8_t* pAndMask, const uint8_t* pXorMask, const T_POINT<short>& rHotSpot)
    : meStyle(POINTER_USER), mpData(std::make_shared<PointerData>())
{
    mpData->aHotSpot = rHotSpot;
    // With a mask absent the pointer is still a user pointer, with its hot spot and a wholly
    // transparent picture.
    if (!pAndMask || !pXorMask) return;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Pixel x = 10, y = 2 lies in byte 2 * 4 + 1 = 9 at bit 7 - 2 = 5, the leftmost pixel
            // being the highest bit.
            const int nByte = y * (kSize / 8) + x / 8;
            const int nBit = 7 - x % 8;
            const bool bAnd = (pAndMask[nByte] >> nBit) & 1;
            const bool bXor = (pXorMask[nByte] >> nBit) & 1;
            uint8_t nKind = 0;
            if (!bAnd)
                nKind = bXor ? 2 : 1;
            else if (bXor)
                nKind = 1; // inverting pixels: black shows on the usual light background
            mpData->aPixels[y * kSize + x] = nKind;
        }
}

Pointer::~Pointer() = default;

T_POINT<short> Pointer::GetHotSpot() const
{
    return mpData ? mpData->aHotSpot : T_POINT<short>();
}

bool Pointer::operator==(const Pointer& rPointer) const
{
    // Pictures are compared by address: a copy equals its source, but two pointers built
    // separately from the same rows differ.
    return meStyle == rPointer.meStyle && mpData == rPointer.mpData;
}

namespace {

struct VirtualPointer
{
    std::optional<T_POINT<short>> pos;
    std::optional<T_RECTANGLE<short>> confine;
};

// A local static is made on first call, so it is ready even for code that runs during static
// initialization.
VirtualPointer& Virtual()
{
    static VirtualPointer v;
    return v;
}

} // namespace

T_POINT<short> Pointer::GetPosPixel()
{
    if (Virtual().pos) return *Virtual().pos;
    // QCursor::pos needs a GUI application. With none, or only a QCoreApplication, the cast gives
    // null and a default point is returned.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return T_POINT<short>();
    const QPoint aPos = QCursor::pos();
    return T_POINT<short>(static_cast<short>(aPos.x()), static_cast<short>(aPos.y()));
}

void Pointer::SetPosPixel(const T_POINT<short>& rScreenPos)
{
    // Clamped and stored before the toolkit is asked, so GetPosPixel reports it even without a GUI
    // application.
    Virtual().pos = ImplConfine(rScreenPos);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QCursor::setPos(Virtual().pos->X(), Virtual().pos->Y());
}

void Pointer::Confine(const T_RECTANGLE<short>* pScreenRect)
{
    // An empty rectangle lifts the confinement just as null does; std::clamp in ImplConfine needs
    // bounds in order.
    if (pScreenRect && !pScreenRect->IsEmpty())
        Virtual().confine = *pScreenRect;
    else
        Virtual().confine.reset();
}

const T_RECTANGLE<short>* Pointer::GetConfinement()
{
    // Points into the shared state, so it is good only until the next Confine or ImplReset.
    return Virtual().confine ? &*Virtual().confine : nullptr;
}

T_POINT<short> Pointer::ImplConfine(const T_POINT<short>& rScreenPos)
{
    if (!Virtual().confine) return rScreenPos;
    const T_RECTANGLE<short>& r = *Virtual().confine;
    // Both edges belong to the range: confined to (10, 10, 99, 49), the position (120, 5) becomes
    // (99, 10).
    return T_POINT<short>(std::clamp(rScreenPos.X(), r.Left(), r.Right()),
                          std::clamp(rScreenPos.Y(), r.Top(), r.Bottom()));
}

void Pointer::ImplTrackPos(const T_POINT<short>& rScreenPos)
{
    Virtual().pos = rScreenPos;
}

void Pointer::ImplReset()
{
    Virtual().pos.reset();
    Virtual().confine.reset();
}

void Pointer::Show(bool bShow)
{
    static bool bHidden = false;
    // Qt stacks override cursors, so repeated calls must not push again. After two Show(false)
    // calls a single Show(true) brings the pointer back.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || bHidden == !bShow) return;
    bHidden = !bShow;
    if (bHidden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

const QCursor& Pointer::ImplGetCursor() const
{
    if (!mpData) {
        // One cursor per standard kind, shared by all pointers of that kind.
        static std::map<PointerStyle, QCursor> aShapes;
        // The returned reference stays valid as more shapes are added, because std::map does not
        // move its elements.
        auto it = aShapes.find(meStyle);
        if (it == aShapes.end()) it = aShapes.emplace(meStyle, QCursor(ShapeOf(meStyle))).first;
        return it->second;
    }
    if (!mpData->pCursor) {
        // QCursor(bitmap, mask): bitmap 1 and mask 1 black, bitmap 0 and
        // mask 1 white, mask 0 transparent.
        QImage aBits(kSize, kSize, QImage::Format_Mono);
        QImage aMask(kSize, kSize, QImage::Format_Mono);
        // White at 0 and black at 1 is QBitmap's own order, so set bits remain set in the
        // conversion.
        const QList<QRgb> aTable{qRgb(255, 255, 255), qRgb(0, 0, 0)}; // index 1 = set bit
        aBits.setColorTable(aTable);
        aMask.setColorTable(aTable);
        aBits.fill(0);
        aMask.fill(0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint8_t nKind = mpData->aPixels[y * kSize + x];
                aBits.setPixel(x, y, nKind == 1 ? 1 : 0);
                aMask.setPixel(x, y, nKind != 0 ? 1 : 0);
            }
        mpData->pCursor =
            std::make_unique<QCursor>(QBitmap::fromImage(aBits), QBitmap::fromImage(aMask),
                                      mpData->aHotSpot.X(), mpData->aHotSpot.Y());
    }
    return *mpData->pCursor;
}

} // namespace SV
