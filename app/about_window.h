#pragma once
// The program's identity: a bitmap, the version text, the maker's notice
// with the maker's name as a link to the maker's web site, and in the
// about dialog the list of the studies. The same window serves the about
// dialog (ModalAbout) and the splash window of the start-up
// (ModelessAbout).

#include "platform/sv/button.h"
#include "platform/sv/control.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/font.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <array>
#include <memory>

class StudyList;

namespace SV {
class ResMgr;
}

// Resource id of the about window (a control record with its children).
constexpr uint16_t RID_ABOUT_WINDOW = 1070;

// Build settings of the maker, shown in the about window.
namespace AboutInfo {
const char* BuildNumber();
const char* MakerNotice();     // the years and the maker's name
const char* MakerName();       // where the link begins in the notice
const char* MakerWebAddress(); // what the link opens
} // namespace AboutInfo

class AboutWindow : public SV::Control, public SV::LinkHdl
{
public:
    // Texts of the window, by resource id of their fixed texts.
    enum : uint16_t
    {
        TEXT_PRODUCT = 1,
        TEXT_VERSION = 2,
        TEXT_NOTICE = 3,
        TEXT_EXTRA_1 = 4,
        TEXT_EXTRA_2 = 5,
        TEXT_EXTRA_3 = 6,
        TEXT_STUDY_TITLE = 7,
        TEXT_STUDIES = 8,
        TEXT_COUNT = 8,
    };
    static constexpr short STUDY_LINE_HEIGHT = 14;
    // The font of the texts (the title's is bold and larger).
    static SV::Font TextFont(bool title = false);

    // A fixed text whose mouse-button-down and key handlers call the
    // parent's click handler. It paints its lines itself, 14 pixels apart,
    // in the about window's font, so that the texts line up and the link
    // measures the notice in the font it is drawn in.
    class XFixedText : public SV::Control
    {
    public:
        XFixedText(AboutWindow* parent, const SV::ResId& resId);
        void SetText(const SV::String& text);
        using SV::Control::GetText;
        void Paint(const SV::T_RECTANGLE<short>& rect) override;
        void MouseButtonDown(const SV::MouseEvent& event) override;
        void KeyInput(const SV::KeyEvent& event) override;
        // The width of a text in this field's font.
        short TextWidth(const SV::String& text) const;

    private:
        AboutWindow* m_about;
    };

    // The maker's name, painted at the top left; a left click opens the
    // maker's web address.
    class URLControl : public SV::Control
    {
    public:
        URLControl(AboutWindow* parent, const SV::ResId& resId);
        void Paint(const SV::T_RECTANGLE<short>& rect) override;
        void MouseButtonDown(const SV::MouseEvent& event) override;
        void SetURL(const SV::String& url) { m_url = url; }
        const SV::String& GetURL() const { return m_url; }
        // What a click opens it with (LaunchURL; tests put their own).
        using Launcher = void (*)(const SV::String& url);
        static Launcher SetLauncher(Launcher launcher);

    private:
        SV::String m_url;
    };

    // Built from the resource RID_ABOUT_WINDOW of mgr (the current manager
    // when null), at the top left of the parent.
    AboutWindow(SV::Window* parent, SV::ResMgr* mgr = nullptr);
    ~AboutWindow() override;

    void MouseButtonDown(const SV::MouseEvent& event) override;
    void KeyInput(const SV::KeyEvent& event) override;

    // The handler gets userData; an unset handler does nothing. Keys reach
    // the handler when one is set, else the window's parent (the about
    // dialog, whose Return and Escape then work after a click on the link).
    void SetClickHdl(const SV::Link& handler, void* userData);
    void Click();
    bool HasClickHdl() const { return m_clickHdl.IsSet(); }

    XFixedText& GetText(uint16_t id) { return *m_texts[id - 1]; }
    URLControl& GetURLControl() { return *m_url; }

private:
    std::unique_ptr<SV::FixedBitmap> m_bitmap;
    std::array<std::unique_ptr<XFixedText>, TEXT_COUNT> m_texts;
    std::unique_ptr<URLControl> m_url;
    SV::Link m_clickHdl;
    void* m_clickData = nullptr;
};

// Version, notice and link texts of an about window.
void ShowAboutTexts(AboutWindow& window);
// The names of the studies, one per line ("Separator" entries left out);
// the field, the window and the controls below grow when needed.
void ShowStudyNames(AboutWindow& window, const StudyList* studies);

// The dialog of the command "~About VEXA...".
class ModalAbout : public SV::ModalDialog
{
public:
    ModalAbout(SV::Window* parent, const StudyList* studies, SV::ResMgr* mgr = nullptr);
    ~ModalAbout() override;
    AboutWindow& GetAboutWindow() { return *m_about; }

private:
    std::unique_ptr<AboutWindow> m_about;
    std::unique_ptr<SV::OKButton> m_ok;
};

// The splash window of the start-up.
class ModelessAbout : public SV::SystemWindow
{
public:
    explicit ModelessAbout(SV::Window* parent, SV::ResMgr* mgr = nullptr);
    ~ModelessAbout() override;
    AboutWindow& GetAboutWindow() { return *m_about; }

private:
    std::unique_ptr<AboutWindow> m_about;
};

// Fills the texts, shows the splash and lets the event loop handle what is
// pending, so that it is painted before the start-up goes on.
void ShowSplash(ModelessAbout& splash);
