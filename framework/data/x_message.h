#pragma once
// Messages and commands between extensions and their parts of an
// evaluation: every participant is an XMessageReceiver; receivers may observe
// each other.

#include "framework/app/x_app_types.h"

#include <cstdint>
#include <vector>

class XData;
class XMessageReceiver;

class XMessage
{
public:
    XMessage(XData* data, XMessageReceiver* receiver) : m_data(data), m_receiver(receiver) {}
    XMessage(const XMessage&) = default;
    XMessage& operator=(const XMessage&) = default;
    virtual ~XMessage();

    XData* GetXData() const { return m_data; }
    XMessageReceiver* GetXAppExt() const { return m_receiver; }

private:
    XData* m_data;
    XMessageReceiver* m_receiver;
};

// Re-links observers: one attaches to the evaluation or detaches from it,
// or all hear that it was loaded, reset for a new evaluation or is closing.
class XObserverCommand : public XMessage
{
public:
    enum : short
    {
        ATTACH = 1,
        LOADED = 2,
        RESET = 3,
        DETACH = 4,
        CLOSING = 5,
    };
    XObserverCommand(XData* data, XMessageReceiver* receiver, short kind)
        : XMessage(data, receiver), m_kind(kind)
    {
    }
    short GetKind() const { return m_kind; }

private:
    short m_kind;
};

class XMessageReceiver
{
public:
    XMessageReceiver();
    XMessageReceiver(const XMessageReceiver& other);
    XMessageReceiver& operator=(const XMessageReceiver& other);
    virtual ~XMessageReceiver();

    virtual XParam ReceiveMessage(short from, int msg, XParam param, XData* data);
    // 0 means not handled.
    virtual XParam ReceiveCommand(int cmd, XParam param, XData* data);
    virtual int32_t Command(int cmd);
    virtual void ChangeObserverLinks(const XObserverCommand& command);
    virtual short XId() const = 0;
    virtual XData* GetXData() const = 0;

    // Appends unless already attached.
    void AttachObserver(XMessageReceiver* receiver);
    void DetachObserver(XMessageReceiver* receiver);
    // Every observer, in the order attached, receives the message from this
    // receiver's XId about its evaluation.
    void MsgToObservers(int msg, XParam param);
    const std::vector<XMessageReceiver*>& GetObservers() const { return *m_observers; }

private:
    std::vector<XMessageReceiver*>* m_observers;
};

class XMessageReceiverList : public std::vector<XMessageReceiver*>
{
public:
    void AddUnique(XMessageReceiver* receiver);
    void Remove(XMessageReceiver* receiver);
    void MsgToAll(short from, int msg, XParam param, XData* data) const;
};
