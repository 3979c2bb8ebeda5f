/*
 * Runs commands and keeps copies of the undoable ones in two queues, with the newest command at
 * the back of each. Do appends a copy after success, Undo moves it from past to future, and Redo
 * moves it back. A new command empties the future. Within a gesture, commands with the same merge
 * id can fold into one undo step.
 */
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

// Only a successful action is recorded, so a failed one leaves no undo step.
bool XCommand::Do()
{
    bool ok = DoAction();
    if (ok && CanUndo()) AppendToUndoBuffer();
    return ok;
}

void XCommand::EnableUndo(const SV::String& name, bool undo, bool redo)
{
    m_name = name;
    // Bit 1 stands for undo and bit 2 for redo. Redo without undo gives 0.
    m_flags = undo ? (redo ? 3u : 1u) : 0u;
}

void XCommand::AppendToUndoBuffer()
{
    m_data->GetUndoBuffer().AppendCommand(*this);
}

XCommand* XCommand::GetCurrentUndoCommand() const
{
    return m_data->GetUndoBuffer().GetCurrentCommand();
}

void XCommand::ClearUndoFuture()
{
    m_data->GetUndoBuffer().ClearFuture();
}

void XCommand::RemoveCurrentUndoCommand()
{
    m_data->GetUndoBuffer().RemoveCurrentCommand();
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
    while (!m_past.empty())
        m_past.pop_front();
    ClearFuture();
    m_mergeOpen = false;
}

void UndoBuffer::ClearFuture()
{
    while (!m_future.empty())
        m_future.pop_front();
}

SV::String UndoBuffer::GetUndoGUIName() const
{
    return m_past.empty() ? SV::String() : m_past.back()->GetGUIName();
}

SV::String UndoBuffer::GetRedoGUIName() const
{
    return m_future.empty() ? SV::String() : m_future.back()->GetGUIName();
}

// A negative limit means no limit. Otherwise the oldest commands go first: limit 2 with three
// entries drops the front one.
void UndoBuffer::Limit(Queue& queue)
{
    while (m_limit >= 0 && queue.size() > size_t(m_limit))
        queue.pop_front();
}

bool UndoBuffer::MergeIntoNewest(const XCommand& command)
{
    if (!m_mergeOpen || m_past.empty() || !m_past.back()) return false;
    XCommand& newest = *m_past.back();
    const int id = command.GetMergeId();
    // A negative id never merges, and the newest command has the last word through MergeWith.
    return id >= 0 && newest.GetMergeId() == id && newest.MergeWith(command);
}

void UndoBuffer::AppendCommand(const XCommand& command)
{
    if (MergeIntoNewest(command)) {
        ClearFuture();
        return;
    }
    std::unique_ptr<XCommand> copy(command.clone());
    // Without a copy nothing is recorded, and the redo queue stays.
    if (!copy) return;
    m_past.push_back(std::move(copy));
    Limit(m_past);
    ClearFuture();
    // Later commands may merge into this one only while a gesture is running.
    m_mergeOpen = InGesture();
}

void UndoBuffer::Undo()
{
    if (m_past.empty() || !m_past.back()) return;
    m_mergeOpen = false;
    // A command whose target is gone is reported and dropped, not moved to the future.
    if (!m_past.back()->IsTargetAlive()) {
        ReportTargetGone(*m_past.back(), true);
        m_past.pop_back();
        return;
    }
    // If undoing fails, the command stays the newest in the past.
    if (!m_past.back()->Undo()) return;
    m_future.push_back(std::move(m_past.back()));
    m_past.pop_back();
    Limit(m_future);
}

void UndoBuffer::Redo()
{
    if (m_future.empty() || !m_future.back()) return;
    m_mergeOpen = false;
    if (!m_future.back()->IsTargetAlive()) {
        ReportTargetGone(*m_future.back(), false);
        m_future.pop_back();
        return;
    }
    // A failed redo likewise leaves the command where it is.
    if (!m_future.back()->Redo()) return;
    m_past.push_back(std::move(m_future.back()));
    m_future.pop_back();
    Limit(m_past);
}

void UndoBuffer::RemoveCurrentCommand()
{
    ClearFuture();
    m_mergeOpen = false;
    if (m_past.empty()) return;
    m_past.pop_back();
}

void UndoBuffer::BeginGesture()
{
    // Gestures can nest; only the outermost start closes merging, so its first command begins a
    // new step.
    if (m_gestures++ == 0) m_mergeOpen = false;
}

void UndoBuffer::EndGesture()
{
    // The check keeps an unmatched call from taking the counter below zero.
    if (m_gestures > 0 && --m_gestures == 0) m_mergeOpen = false;
}

bool XSimpleCommand0200::DoAction()
{
    return m_receiver && m_receiver->Command(m_cmd) != 0;
}

bool XSimpleCommand0200Ex::DoAction()
{
    if (!m_receiver) return false;
    // A nonzero result ends the handling; on 0 the receiver gets the plain command without the
    // parameter.
    if (m_receiver->ReceiveCommand(m_cmd, m_param, &GetData()) != 0) return true;
    return m_receiver->Command(m_cmd) != 0;
}
