/*
 * Supplies do-nothing defaults for the message handlers and the fan-out that delivers one message
 * to many receivers. A receiver keeps its observers as bare pointers, and MsgToObservers calls
 * ReceiveMessage on them in turn; XMessageReceiverList does the same for a free-standing list.
 * Neither deletes the receivers it holds, so a receiver has to be detached before it is destroyed.
 */
#include "framework/data/x_message.h"

#include <algorithm>

XMessage::~XMessage() = default;

XMessageReceiver::XMessageReceiver() : m_observers(new std::vector<XMessageReceiver*>) {}

// A copy starts without observers: they observe the original.
XMessageReceiver::XMessageReceiver(const XMessageReceiver&)
    : m_observers(new std::vector<XMessageReceiver*>)
{
}

XMessageReceiver& XMessageReceiver::operator=(const XMessageReceiver&)
{
    // This receiver keeps its own observers; copying the pointer would make two destructors delete
    // one vector.
    return *this;
}

XMessageReceiver::~XMessageReceiver()
{
    delete m_observers;
}

XParam XMessageReceiver::ReceiveMessage(short, int, XParam, XData*)
{
    return 0;
}

XParam XMessageReceiver::ReceiveCommand(int, XParam, XData*)
{
    return 0;
}

int32_t XMessageReceiver::Command(int)
{
    return 0;
}

void XMessageReceiver::ChangeObserverLinks(const XObserverCommand&) {}

short XMessageReceiver::XId() const
{
    return 0;
}

XData* XMessageReceiver::GetXData() const
{
    return nullptr;
}

void XMessageReceiver::AttachObserver(XMessageReceiver* receiver)
{
    if (std::find(m_observers->begin(), m_observers->end(), receiver) == m_observers->end())
        m_observers->push_back(receiver);
}

void XMessageReceiver::DetachObserver(XMessageReceiver* receiver)
{
    auto it = std::find(m_observers->begin(), m_observers->end(), receiver);
    if (it != m_observers->end()) m_observers->erase(it);
}

void XMessageReceiver::MsgToObservers(int msg, XParam param)
{
    // A copy: an observer may detach itself while it handles the message.
    std::vector<XMessageReceiver*> observers = *m_observers;
    // An observer detached by an earlier handler in this loop is still called, so it must outlive
    // the loop.
    for (XMessageReceiver* r : observers)
        r->ReceiveMessage(XId(), msg, param, GetXData());
}

void XMessageReceiverList::AddUnique(XMessageReceiver* receiver)
{
    if (std::find(begin(), end(), receiver) == end()) push_back(receiver);
}

void XMessageReceiverList::Remove(XMessageReceiver* receiver)
{
    auto it = std::find(begin(), end(), receiver);
    if (it != end()) erase(it);
}

void XMessageReceiverList::MsgToAll(short from, int msg, XParam param, XData* data) const
{
    std::vector<XMessageReceiver*> receivers(begin(), end());
    for (XMessageReceiver* r : receivers)
        r->ReceiveMessage(from, msg, param, data);
}
