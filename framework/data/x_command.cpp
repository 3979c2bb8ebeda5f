#include "framework/data/x_command.h"

#include "framework/data/x_data.h"
#include "framework/data/x_message.h"

XCommand::~XCommand() = default;

bool XCommand::Undo()
{
    return false;
}

bool XCommand::Redo()
{
    return false;
}

bool XCommand::Do()
{
    bool ok = DoAction();
    if (ok && CanUndo()) AppendToUndoBuffer();
    return ok;
}

void XCommand::EnableUndo(const SV::String& name, bool undo, bool redo)
{
    name_ = name;
    flags_ = undo ? (redo ? 3u : 1u) : 0u;
}

void XCommand::AppendToUndoBuffer()
{
    data_->GetUndoBuffer().AppendCommand(*this);
}

XCommand* XCommand::GetCurrentUndoCommand() const
{
    return data_->GetUndoBuffer().GetCurrentCommand();
}

void XCommand::ClearUndoFuture()
{
    data_->GetUndoBuffer().ClearFuture();
}

void XCommand::RemoveCurrentUndoCommand()
{
    data_->GetUndoBuffer().RemoveCurrentCommand();
}

UndoBuffer::~UndoBuffer()
{
    Clear();
}

void UndoBuffer::Clear()
{
    for (XCommand* c : past_)
        delete c;
    past_.clear();
    ClearFuture();
}

void UndoBuffer::ClearFuture()
{
    for (XCommand* c : future_)
        delete c;
    future_.clear();
}

SV::String UndoBuffer::GetUndoGUIName() const
{
    return past_.empty() ? SV::String() : past_.back()->GetGUIName();
}

SV::String UndoBuffer::GetRedoGUIName() const
{
    return future_.empty() ? SV::String() : future_.back()->GetGUIName();
}

void UndoBuffer::Limit(std::deque<XCommand*>& queue)
{
    while (limit_ >= 0 && queue.size() > size_t(limit_)) {
        delete queue.front();
        queue.pop_front();
    }
}

void UndoBuffer::AppendCommand(const XCommand& command)
{
    XCommand* copy = command.clone();
    if (!copy) return;
    past_.push_back(copy);
    Limit(past_);
    ClearFuture();
}

void UndoBuffer::Undo()
{
    if (past_.empty() || !past_.back() || !past_.back()->Undo()) return;
    future_.push_back(past_.back());
    past_.pop_back();
    Limit(future_);
}

void UndoBuffer::Redo()
{
    if (future_.empty() || !future_.back() || !future_.back()->Redo()) return;
    past_.push_back(future_.back());
    future_.pop_back();
    Limit(past_);
}

void UndoBuffer::RemoveCurrentCommand()
{
    ClearFuture();
    if (past_.empty()) return;
    delete past_.back();
    past_.pop_back();
}

bool XSimpleCommand0200::DoAction()
{
    return receiver_ && receiver_->Command(cmd_) != 0;
}

bool XSimpleCommand0200Ex::DoAction()
{
    if (!receiver_) return false;
    if (receiver_->ReceiveCommand(cmd_, param_, &GetData()) != 0) return true;
    return receiver_->Command(cmd_) != 0;
}
