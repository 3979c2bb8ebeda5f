/*
 * Builds a panel of picture, text fields and link from resources, then fills and lays it out at
 * run time. ShowAboutTexts and ShowStudyNames write into a finished AboutWindow: ModalAbout calls
 * both in its constructor, while ModelessAbout leaves its fields alone until ShowSplash calls the
 * first. Mouse clicks on the text fields and on the panel itself meet in AboutWindow::Click; the
 * link instead goes through g_launcher, which all links share. Sizes flow outward from the panel
 * to its host window, so text that changes the panel's height must be set before the host measures
 * it.
 */
#include "app/about_window.h"

#include "base/string_util.h"
#include "base/version.h"
#include "framework/data/study.h"
#include "gui/gdi_util.h"
#include "platform/sv/application.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/font.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>

#ifndef VEXA_BUILD_NUMBER
#define VEXA_BUILD_NUMBER "1253"
#endif
#ifndef VEXA_MAKER_NAME
// Must stay a string literal: the default notice below joins it by literal concatenation, and
// ShowAboutTexts later searches the notice for this same name.
#define VEXA_MAKER_NAME "Kolvane Laboratory Software"
#endif
#ifndef VEXA_MAKER_NOTICE
#define VEXA_MAKER_NOTICE "Copyright (c) 1996-2021 " VEXA_MAKER_NAME
#endif
#ifndef VEXA_MAKER_URL
#define VEXA_MAKER_URL "https://www.kolvane.com"
#endif

namespace {

// The version data when the program installed it, else this build's.
SV::String VersionText()
{
    SV::String s = XVersion::SoftwareVersionString();
    return s.IsEmpty() ? SV::String("Version 5.1 SP 6") : s;
}

SV::String VersionDate()
{
    SV::String s = XVersion::SoftwareVersionDate();
    return s.IsEmpty() ? SV::String("September 09, 2021") : s;
}

void DefaultLauncher(const SV::String& url)
{
    LaunchURL(url);
}

// Never null, because SetLauncher swaps null for DefaultLauncher; URLControl therefore calls it
// without a check.
AboutWindow::URLControl::Launcher g_launcher = &DefaultLauncher;

SV::ResId Id(uint16_t id, SV::ResMgr* mgr)
{
    return SV::ResId(id, mgr);
}

} // namespace

namespace AboutInfo {
const char* BuildNumber()
{
    return VEXA_BUILD_NUMBER;
}
const char* MakerNotice()
{
    return VEXA_MAKER_NOTICE;
}
const char* MakerName()
{
    return VEXA_MAKER_NAME;
}
const char* MakerWebAddress()
{
    return VEXA_MAKER_URL;
}
} // namespace AboutInfo

// ---------------------------------------------------------------- XFixedText

AboutWindow::XFixedText::XFixedText(AboutWindow* parent, const SV::ResId& resId)
    : SV::Control(parent, resId), m_about(parent)
{
    // The font is set once here, so TextWidth measures with the same font that Paint draws with.
    ChangeFont(TextFont(GetResId() == TEXT_PRODUCT));
}

void AboutWindow::XFixedText::SetText(const SV::String& text)
{
    SV::Control::SetText(text);
    // Paint draws the stored text itself, so a new text has to ask for a repaint.
    Invalidate();
}

short AboutWindow::XFixedText::TextWidth(const SV::String& text) const
{
    return short(GetTextWidth(text));
}

void AboutWindow::XFixedText::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::String text = GetText();
    short y = 0;
    const short step = STUDY_LINE_HEIGHT;
    // Empty lines still take up a step. The version text starts with a line break, so its first
    // token is empty at y 0 and the version, build and date lines follow at 14, 28 and 42.
    for (uint16_t i = 0, count = text.GetTokenCount('\n'); i < count; ++i, y += step) {
        SV::String line = text.GetToken(i, '\n');
        // Splitting at the line feed leaves a carriage return behind where line ends are CR LF; it
        // must not be drawn.
        line.EraseAllChars('\r');
        DrawText(SV::T_POINT<short>(0, y), line);
    }
}

void AboutWindow::XFixedText::MouseButtonDown(const SV::MouseEvent&)
{
    m_about->Click();
}

void AboutWindow::XFixedText::KeyInput(const SV::KeyEvent& event)
{
    // With a handler set, whatever key arrives counts as a click; otherwise the base class gets it
    // and can pass it on.
    if (m_about->HasClickHdl())
        m_about->Click();
    else
        SV::Control::KeyInput(event);
}

// ---------------------------------------------------------------- URLControl

AboutWindow::URLControl::URLControl(AboutWindow* parent, const SV::ResId& resId)
    : SV::Control(parent, resId)
{
    SetPointer(SV::Pointer(SV::POINTER_REFHAND));
}

// Applies to the links of all about windows. The previous launcher is returned so that a caller
// can put it back; null selects the default.
AboutWindow::URLControl::Launcher AboutWindow::URLControl::SetLauncher(Launcher launcher)
{
    Launcher previous = g_launcher;
    g_launcher = launcher ? launcher : &DefaultLauncher;
    return previous;
}

SV::Font AboutWindow::TextFont(bool title)
{
    // A width of 0 leaves the character width to the font; only the height is chosen.
    SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, title ? 16 : 12));
    font.ChangeFamily(SV::FAMILY_SWISS);
    font.ChangeWeight(title ? SV::WEIGHT_BOLD : SV::WEIGHT_NORMAL);
    font.ChangeTransparent(true);
    return font;
}

void AboutWindow::URLControl::Paint(const SV::T_RECTANGLE<short>&)
{
    SV::Font font = TextFont();
    font.ChangeColor(SV::Color(SV::COL_BLUE));
    font.ChangeUnderline(SV::UNDERLINE_SINGLE);
    font.ChangeTransparent(true);
    // Blue and underline last only for this drawing; the control gets its former font back
    // afterwards.
    const SV::Font previous = ChangeFont(font);
    DrawText(SV::T_POINT<short>(0, 0), GetText());
    ChangeFont(previous);
}

void AboutWindow::URLControl::MouseButtonDown(const SV::MouseEvent& event)
{
    if (event.IsLeft() && !m_url.IsEmpty()) g_launcher(m_url);
}

// ---------------------------------------------------------------- AboutWindow

AboutWindow::AboutWindow(SV::Window* parent, SV::ResMgr* mgr)
    : SV::Control(parent, SV::ResId(RID_ABOUT_WINDOW, SV::RSC_CONTROL, mgr))
{
    m_bitmap = std::make_unique<SV::FixedBitmap>(this, Id(1, mgr));
    // Resource ids start at 1 and array slots at 0: slot 0 holds TEXT_PRODUCT, slot 7
    // TEXT_STUDIES. GetText(id) relies on this shift and does no range check.
    for (uint16_t i = 0; i < TEXT_COUNT; ++i)
        m_texts[i] =
            std::make_unique<XFixedText>(this, SV::ResId(uint16_t(i + 1), SV::RSC_FIXEDTEXT, mgr));
    m_url = std::make_unique<URLControl>(this, Id(1, mgr));
    SetPosPixel(SV::T_POINT<short>(0, 0));
}

AboutWindow::~AboutWindow()
{
    // The children go while the panel's own window base still exists, in the reverse order of
    // their creation.
    m_url.reset();
    for (auto& t : m_texts)
        t.reset();
    m_bitmap.reset();
}

void AboutWindow::SetClickHdl(const SV::Link& handler, void* userData)
{
    m_clickHdl = handler;
    m_clickData = userData;
}

void AboutWindow::Click()
{
    if (m_clickHdl.IsSet()) m_clickHdl.Call(m_clickData);
}

void AboutWindow::MouseButtonDown(const SV::MouseEvent&)
{
    Click();
}

void AboutWindow::KeyInput(const SV::KeyEvent& event)
{
    if (HasClickHdl())
        Click();
    else
        SV::Control::KeyInput(event);
}

// ---------------------------------------------------------------- texts

void ShowAboutTexts(AboutWindow& window)
{
    SV::String version =
        "\n" + VersionText() + "\nBuild " + AboutInfo::BuildNumber() + "\n" + VersionDate();
    window.GetText(AboutWindow::TEXT_VERSION).SetText(version.ConvertLineEnd());

    const SV::String notice(AboutInfo::MakerNotice());
    const SV::String name(AboutInfo::MakerName());
    // Cuts the notice where the maker's name begins, so that the name can be drawn as the link.
    // With the default notice the name starts at index 24, and the head is the 24 characters
    // before it, closing space included.
    uint16_t at = notice.Search(name);
    // A notice without the name is shown whole, and the link follows after it.
    if (at == SV::STRING_NOTFOUND) at = notice.Len();
    AboutWindow::XFixedText& noticeText = window.GetText(AboutWindow::TEXT_NOTICE);
    const SV::String head = notice.Copy(0, at);
    noticeText.SetText(head);
    SV::T_SIZE<short> size = noticeText.GetSizePixel();
    const short headWidth = noticeText.TextWidth(head);
    // The field shrinks to its text so that it does not reach under the link: at x 10 with a head
    // 130 wide, the link starts at 140.
    noticeText.SetSizePixel(SV::T_SIZE<short>(headWidth, size.Height()));

    AboutWindow::URLControl& link = window.GetURLControl();
    link.SetText(name);
    link.SetURL(SV::String(AboutInfo::MakerWebAddress()));
    const SV::T_POINT<short> pos = noticeText.GetPosPixel();
    // Must come before GetTextWidth below, which measures in the control's current font.
    link.ChangeFont(AboutWindow::TextFont());
    link.SetPosSizePixel(SV::T_POINT<short>(short(pos.X() + headWidth), pos.Y()),
                         SV::T_SIZE<short>(short(link.GetTextWidth(name) + 1), size.Height()));
    link.Invalidate();

    for (uint16_t id :
         {AboutWindow::TEXT_EXTRA_1, AboutWindow::TEXT_EXTRA_2, AboutWindow::TEXT_EXTRA_3})
        window.GetText(id).SetText(SV::String());
}

void ShowStudyNames(AboutWindow& window, const StudyList* studies)
{
    SV::String text;
    short lines = 0;
    if (studies)
        for (const Study* study : *studies) {
            // Skipped entries do not count as lines, so they neither leave gaps nor enlarge the
            // field.
            if (!study || study->GetName().IEquals(SV::String("Separator"))) continue;
            // The break goes between names, which avoids an empty last line.
            if (lines) text += "\n";
            text += study->GetName();
            ++lines;
        }
    window.GetText(AboutWindow::TEXT_STUDY_TITLE).SetText(lines ? "Evaluation Modes:" : "");
    AboutWindow::XFixedText& field = window.GetText(AboutWindow::TEXT_STUDIES);
    field.SetText(text.ConvertLineEnd());
    const SV::T_SIZE<short> size = field.GetSizePixel();
    // Ten names need 140 pixels; a field 100 high gives a grow of 40. Once enlarged, the same list
    // gives 0, so a repeated call does not move the controls again.
    const short grow = short(lines * AboutWindow::STUDY_LINE_HEIGHT - size.Height());
    if (grow <= 0) return;
    field.SetSizePixel(SV::T_SIZE<short>(size.Width(), short(size.Height() + grow)));
    // Notice and link move by the same amount, which keeps the link on the notice's line.
    for (SV::Window* below : {static_cast<SV::Window*>(&window.GetText(AboutWindow::TEXT_NOTICE)),
                              static_cast<SV::Window*>(&window.GetURLControl())}) {
        const SV::T_POINT<short> p = below->GetPosPixel();
        below->SetPosPixel(SV::T_POINT<short>(p.X(), short(p.Y() + grow)));
    }
    const SV::T_SIZE<short> own = window.GetSizePixel();
    window.SetSizePixel(SV::T_SIZE<short>(own.Width(), short(own.Height() + grow)));
}

// ---------------------------------------------------------------- ModalAbout

ModalAbout::ModalAbout(SV::Window* parent, const StudyList* studies, SV::ResMgr* mgr)
    : SV::ModalDialog(parent, SV::WB_STDMODAL)
{
    m_about = std::make_unique<AboutWindow>(this, mgr);
    m_about->SetPosPixel(SV::T_POINT<short>(0, 0));
    ShowAboutTexts(*m_about);
    ShowStudyNames(*m_about, studies);
    // Read only after ShowStudyNames, which may have made the panel higher.
    const SV::T_SIZE<short> size = m_about->GetSizePixel();
    m_ok = std::make_unique<SV::OKButton>(this);
    m_ok->ImplSetResId(1);
    m_ok->SetText("OK");
    // For a panel 400 by 300 the button lies at x 150, y 303 and ends at 327; the dialog's inner
    // height of 333 leaves 6 pixels below it.
    m_ok->SetPosSizePixel(
        SV::T_POINT<short>(short((size.Width() - 100) / 2), short(size.Height() - 1 + 4)),
        SV::T_SIZE<short>(100, 24));
    m_ok->Show();
    SetOutputSizePixel(SV::T_SIZE<short>(short(size.Width() - 1), short(size.Height() - 1 + 34)));
    GdiUtil::MoveToScreenCenter(*this);
    SetText("About VEXA");
}

ModalAbout::~ModalAbout()
{
    m_ok.reset();
    m_about.reset();
}

// ---------------------------------------------------------------- ModelessAbout

ModelessAbout::ModelessAbout(SV::Window* parent, SV::ResMgr* mgr)
    : SV::SystemWindow(parent, SV::WB_BORDER)
{
    m_about = std::make_unique<AboutWindow>(this, mgr);
    m_about->SetPosPixel(SV::T_POINT<short>(0, 0));
    const SV::T_SIZE<short> size = m_about->GetSizePixel();
    // The inner area is one pixel smaller than the panel each way, so the panel's last column and
    // row are cut off.
    SetOutputSizePixel(SV::T_SIZE<short>(short(size.Width() - 1), short(size.Height() - 1)));
    SetText(XVersion::SoftwareProduct().IsEmpty() ? SV::String("VEXA Image Analyzer")
                                                  : XVersion::SoftwareProduct());
}

ModelessAbout::~ModelessAbout()
{
    m_about.reset();
}

void ShowSplash(ModelessAbout& splash)
{
    ShowAboutTexts(splash.GetAboutWindow());
    GdiUtil::MoveToScreenCenter(splash);
    splash.Show();
    // Paints at once instead of waiting for the event loop.
    splash.Update();
    // Runs until no input is pending, so handlers of other windows may also run in here before the
    // caller continues.
    while (SV::Application::AnyInput())
        SV::Application::Reschedule();
}
