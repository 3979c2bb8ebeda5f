/*
 * Wraps toolkit labels, frames and group boxes as dialog controls that can be built from a style
 * or from a resource record. Each constructor hands a new widget to Control, and the accessors
 * later cast ImplGetWidget back to the type created there, so the two must agree. Texts go to
 * Window as given, while the widget shows the form that ImplPlainText returns.
 */
#include "platform/sv/fixed_text.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/res_mgr.h"

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace SV {

namespace {

// WB_CENTER wins when WB_RIGHT is set as well, and with neither the text is left aligned.
// Vertically it stays at the top.
Qt::Alignment AlignmentOf(uint32_t nStyle)
{
    Qt::Alignment a = Qt::AlignTop;
    if (nStyle & WB_CENTER)
        a |= Qt::AlignHCenter;
    else if (nStyle & WB_RIGHT)
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    return a;
}

} // namespace

FixedText::FixedText(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QLabel, RSC_FIXEDTEXT)
{
    ImplInit();
}

FixedText::FixedText(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, new QLabel, RSC_FIXEDTEXT)
{
    ImplInit();
}

FixedText::~FixedText() = default;

void FixedText::ImplInit()
{
    QLabel* l = ImplGetLabel();
    // Plain text keeps the label from reading something like "<b>" as markup.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(AlignmentOf(GetStyle()));
    l->setWordWrap((GetStyle() & WB_WORDBREAK) != 0);
    // Only a control with a record gets its text here; otherwise it waits for SetText.
    if (const ResEntry* e = ImplGetRecord()) SetText(String(std::string_view(e->Text())));
}

void FixedText::SetText(const String& rText)
{
    Window::SetText(rText);
    ImplGetLabel()->setText(ImplPlainText(rText).ToQString());
}

String FixedText::GetText() const
{
    return Window::GetText();
}
QLabel* FixedText::ImplGetLabel() const
{
    // Valid because both constructors pass a QLabel to Control.
    return static_cast<QLabel*>(ImplGetWidget());
}

FixedBitmap::FixedBitmap(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QLabel, RSC_FIXEDBITMAP)
{
}

FixedBitmap::FixedBitmap(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, new QLabel, RSC_FIXEDBITMAP)
{
    const ResEntry* e = ImplGetRecord();
    ResMgr* pMgr = rResId.GetManager();
    // The record names the picture by number, looked up in the same manager; if any step fails,
    // the label simply has no pixmap.
    if (e && pMgr && e->Has("bitmap"))
        if (const ResEntry* b = pMgr->Find(RSC_BITMAP, static_cast<uint16_t>(e->Attr("bitmap")))) {
            ResImage aImg;
            if (ResFile::MakeImage(*b, aImg)) {
                // This QImage only borrows the pixels of aImg, which ends with this block, hence
                // the deep copy below. A row takes four bytes a pixel, so a width of 10 gives a
                // stride of 40.
                QImage q(reinterpret_cast<const uchar*>(aImg.argb.data()), aImg.width, aImg.height,
                         aImg.width * 4, QImage::Format_ARGB32);
                ImplGetLabel()->setPixmap(QPixmap::fromImage(q.copy()));
            }
        }
}

FixedBitmap::~FixedBitmap() = default;

void FixedBitmap::SetBitmap(const Bitmap& rBitmap)
{
    ImplGetLabel()->setPixmap(QPixmap::fromImage(rBitmap.GetImage()));
}

QLabel* FixedBitmap::ImplGetLabel() const
{
    return static_cast<QLabel*>(ImplGetWidget());
}

namespace {
QFrame* MakeLine(uint32_t nStyle)
{
    auto* f = new QFrame;
    f->setFrameShape(nStyle & WB_VERT ? QFrame::VLine : QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}
// The frame is made as an argument for the Control constructor, before GetStyle can be used, so
// the style is read straight from the record. Without a record it is 0, which makes a horizontal
// line.
uint32_t LineStyle(Window* pParent, const ResId& rResId)
{
    const ResEntry* e = Control::ImplFindRecord(pParent, rResId, RSC_FIXEDLINE);
    return e ? static_cast<uint32_t>(e->Attr("style")) : 0;
}
} // namespace

FixedLine::FixedLine(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, MakeLine(nStyle), RSC_FIXEDLINE)
{
}

FixedLine::FixedLine(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, MakeLine(LineStyle(pParent, rResId)), RSC_FIXEDLINE)
{
}

FixedLine::~FixedLine() = default;

GroupBox::GroupBox(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QGroupBox, RSC_GROUPBOX)
{
}

GroupBox::GroupBox(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, new QGroupBox, RSC_GROUPBOX)
{
    if (const ResEntry* e = ImplGetRecord()) SetText(String(std::string_view(e->Text())));
    // A frame drawn behind the controls it groups.
    ImplGetWidget()->lower();
}

GroupBox::~GroupBox() = default;

void GroupBox::SetText(const String& rText)
{
    // GetText returns what Window keeps, so the caller gets back the text from there and not the
    // title's plain form.
    Window::SetText(rText);
    static_cast<QGroupBox*>(ImplGetWidget())->setTitle(ImplPlainText(rText).ToQString());
}

String GroupBox::GetText() const
{
    return Window::GetText();
}

} // namespace SV
