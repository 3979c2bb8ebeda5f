#pragma once
// Message boxes: a text with a fixed set of buttons, run modally.
//
// The style word picks the buttons and the preselected one; Execute returns
// which button ended the box. Closing the box through its frame counts as
// Cancel when it has a Cancel button, else as No when it has No, else as OK.

#include "platform/sv/sv_string.h"

#include <cstdint>

namespace SV {

class Window;

// Buttons.
constexpr uint32_t WB_OK = 0x0010;
constexpr uint32_t WB_OK_CANCEL = 0x0020;
constexpr uint32_t WB_YES_NO = 0x0040;
constexpr uint32_t WB_YES_NO_CANCEL = 0x0080;
constexpr uint32_t WB_RETRY_CANCEL = 0x0100;
// The preselected button; without one the first button is preselected.
constexpr uint32_t WB_DEF_OK = 0x0200;
constexpr uint32_t WB_DEF_CANCEL = 0x0400;
constexpr uint32_t WB_DEF_RETRY = 0x0800;
constexpr uint32_t WB_DEF_YES = 0x1000;
constexpr uint32_t WB_DEF_NO = 0x2000;

// Results of Execute.
constexpr short RET_CANCEL = 0;
constexpr short RET_OK = 1;
constexpr short RET_YES = 2;
constexpr short RET_NO = 3;
constexpr short RET_RETRY = 4;

enum class MessBoxKind
{
    Message,
    Info,
    Warning,
    Error,
    Query
};

class MessBox
{
public:
    MessBox(Window* pParent, uint32_t nStyle, const String& rTitle, const String& rMessage);
    virtual ~MessBox();
    MessBox(const MessBox&) = delete;
    MessBox& operator=(const MessBox&) = delete;

    // Shows the box and waits for an answer.
    short Execute();

    void SetMessText(const String& rText) { maMessage = rText; }
    const String& GetMessText() const { return maMessage; }
    void SetText(const String& rTitle) { maTitle = rTitle; }
    const String& GetText() const { return maTitle; }
    uint32_t GetStyle() const { return mnStyle; }
    MessBoxKind GetKind() const { return meKind; }
    Window* GetParent() const { return mpParent; }

    // The result when the box is closed through its frame, for a style.
    static short GetCloseResult(uint32_t nStyle);
    // The preselected result of a style.
    static short GetDefaultResult(uint32_t nStyle);

protected:
    MessBox(MessBoxKind eKind, Window* pParent, uint32_t nStyle, const String& rMessage);

private:
    MessBoxKind meKind = MessBoxKind::Message;
    Window* mpParent;
    uint32_t mnStyle;
    String maTitle;
    String maMessage;
};

class InfoBox : public MessBox
{
public:
    InfoBox(Window* pParent, const String& rMessage);
    InfoBox(Window* pParent, uint32_t nStyle, const String& rMessage);
};

class WarningBox : public MessBox
{
public:
    WarningBox(Window* pParent, uint32_t nStyle, const String& rMessage);
};

class ErrorBox : public MessBox
{
public:
    ErrorBox(Window* pParent, uint32_t nStyle, const String& rMessage);
};

class QueryBox : public MessBox
{
public:
    QueryBox(Window* pParent, uint32_t nStyle, const String& rMessage);
};

} // namespace SV
