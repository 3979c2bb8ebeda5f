#include "framework/data/x_command.h"

#include "base/progress.h"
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

bool XCommand::MergeWith(const XCommand&)
{
    return false;
}

namespace {

// The status bar's word on a command that cannot run any more.
void ReportTargetGone(const XCommand& command, bool undo)
{
    XProgress::SetStatusText(SV::String(undo ? "Cannot undo '" : "Cannot redo '") +
                             command.GetGUIName() + "': what it changed no longer exists");
}

} // namespace

UndoBuffer::~UndoBuffer()
{
    Clear();
}

void UndoBuffer::Clear()
{
    while (!past_.empty())
        past_.pop_front();
    ClearFuture();
    mergeOpen_ = false;
}

void UndoBuffer::ClearFuture()
{
    while (!future_.empty())
        future_.pop_front();
}

SV::String UndoBuffer::GetUndoGUIName() const
{
    return past_.empty() ? SV::String() : past_.back()->GetGUIName();
}

SV::String UndoBuffer::GetRedoGUIName() const
{
    return future_.empty() ? SV::String() : future_.back()->GetGUIName();
}

void UndoBuffer::Limit(Queue& queue)
{
    while (limit_ >= 0 && queue.size() > size_t(limit_))
        queue.pop_front();
}

bool UndoBuffer::MergeIntoNewest(const XCommand& command)
{
    if (!mergeOpen_ || past_.empty() || !past_.back()) return false;
    XCommand& newest = *past_.back();
    const int id = command.GetMergeId();
    return id >= 0 && newest.GetMergeId() == id && newest.MergeWith(command);
}

void UndoBuffer::AppendCommand(const XCommand& command)
{
    if (MergeIntoNewest(command)) {
        ClearFuture();
        return;
    }
    std::unique_ptr<XCommand> copy(command.clone());
    if (!copy) return;
    past_.push_back(std::move(copy));
    Limit(past_);
    ClearFuture();
    mergeOpen_ = InGesture();
}

void UndoBuffer::Undo()
{
    if (past_.empty() || !past_.back()) return;
    mergeOpen_ = false;
    if (!past_.back()->IsTargetAlive()) {
        ReportTargetGone(*past_.back(), true);
        past_.pop_back();
        return;
    }
    if (!past_.back()->Undo()) return;
    future_.push_back(std::move(past_.back()));
    past_.pop_back();
    Limit(future_);
}

void UndoBuffer::Redo()
{
    if (future_.empty() || !future_.back()) return;
    mergeOpen_ = false;
    if (!future_.back()->IsTargetAlive()) {
        ReportTargetGone(*future_.back(), false);
        future_.pop_back();
        return;
    }
    if (!future_.back()->Redo()) return;
    past_.push_back(std::move(future_.back()));
    future_.pop_back();
    Limit(past_);
}

void UndoBuffer::RemoveCurrentCommand()
{
    ClearFuture();
    mergeOpen_ = false;
    if (past_.empty()) return;
    past_.pop_back();
}

void UndoBuffer::BeginGesture()
{
    if (gestures_++ == 0) mergeOpen_ = false;
}

void UndoBuffer::EndGesture()
{
    if (gestures_ > 0 && --gestures_ == 0) mergeOpen_ = false;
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
