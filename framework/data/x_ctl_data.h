#pragma once
// Parts of an evaluation with a fixed role: a control's part holds the
// default places of the document windows the control arranges; a document
// window's part carries the window state a window copies in and out.

#include "framework/app/x_window_pos.h"
#include "framework/data/x_doc_data.h"

class XCtlData : public XDocData
{
public:
    // `count` zeroed (free) window positions.
    XCtlData(XAppExtension* extension, short xid, XData* data, unsigned count);
    ~XCtlData() override;

    bool IsDirty() const override { return false; }
    void* GetData() override { return nullptr; }
    bool HasData() const override { return true; }

    // Text form of the entry of that XId, empty without one.
    SV::String GetPosString(short xid) const;
    // Sets the entry of that XId, else the first free entry (which takes the
    // XId); nothing when neither exists.
    void SetPosString(short xid, const SV::String& text);
    XWindowPosVector::iterator GetWindowPos(short xid);
    XWindowPosVector& GetWindowPosField() { return m_positions; }
    const XWindowPosVector& GetWindowPosField() const { return m_positions; }

private:
    XWindowPosVector m_positions;
};

class XDocWinData : public XDocData
{
public:
    XDocWinData(XAppExtension* extension, short xid, XData* data) : XDocData(extension, xid, data)
    {
    }
    ~XDocWinData() override;

    // The window existed when the state was last taken; the state was taken
    // for writing or read from an evaluation file (only then is a window
    // put back from it).
    virtual bool IsOpen() const = 0;
    virtual bool IsSaved() const = 0;
};
