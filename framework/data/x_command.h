#pragma once
// Commands that change an evaluation, and its bounded undo history.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <deque>
#include <memory>

class XData;
class XMessageReceiver;

class XCommand
{
public:
    explicit XCommand(XData& data) : m_data(&data) {}
    XCommand(const XCommand& other) = default;
    XCommand& operator=(const XCommand&) = delete;
    virtual ~XCommand();

    virtual bool Undo();
    virtual bool Redo();
    // A new copy, owned by the caller.
    virtual XCommand* clone() const = 0;
    virtual bool DoAction() = 0;

    // Runs the action; on success with undo enabled a clone enters the
    // evaluation's undo history.
    bool Do();
    void EnableUndo(const SV::String& name, bool undo, bool redo);
    bool CanUndo() const { return (m_flags & 1) != 0; }
    bool CanRedo() const { return (m_flags & 2) != 0; }
    SV::String GetGUIName() const { return m_name; }
    XData& GetData() const { return *m_data; }

    void AppendToUndoBuffer();
    XCommand* GetCurrentUndoCommand() const;
    void ClearUndoFuture();
    void RemoveCurrentUndoCommand();

    // Merging: commands of one kind on one target share a merge id, and
    // repeated ones within one gesture of the undo buffer become one undo
    // step. -1 never merges.
    virtual int GetMergeId() const { return -1; }
    // Takes in a later command of the same merge id that has just been done,
    // so that undoing this one restores the state before both; false when
    // the two do not belong together (another target).
    virtual bool MergeWith(const XCommand& later);
    // False once what the command changes has been destroyed: then it can
    // neither be undone nor redone, and its Undo and Redo return false.
    virtual bool IsTargetAlive() const { return true; }

private:
    XData* m_data;
    SV::String m_name;
    uint32_t m_flags = 0;
};

// Runs a command that is not kept for undo and deletes it; false for none
// or a failed one.
inline bool DoAndDelete(XCommand* command)
{
    std::unique_ptr<XCommand> owned(command);
    return owned && owned->Do();
}

// The undo and the redo history of one evaluation. It owns its commands.
// While a gesture is open (one drag, one slider movement), a new command
// whose merge id equals that of the newest command entered in the same
// gesture is merged into that one instead of making another step; any other
// command, an undo or a redo ends the merging until the next gesture.
class UndoBuffer
{
public:
    explicit UndoBuffer(int limit = 10) : m_limit(limit) {}
    UndoBuffer(const UndoBuffer&) = delete;
    UndoBuffer& operator=(const UndoBuffer&) = delete;
    ~UndoBuffer();

    void Clear();
    bool CanUndo() const { return !m_past.empty() && m_past.back()->CanUndo(); }
    bool CanRedo() const { return !m_future.empty() && m_future.back()->CanRedo(); }
    SV::String GetUndoGUIName() const;
    SV::String GetRedoGUIName() const;
    // A command whose target is gone is dropped and the status bar says so.
    void Undo();
    void Redo();
    void AppendCommand(const XCommand& command);
    XCommand* GetCurrentCommand() const { return m_past.empty() ? nullptr : m_past.back().get(); }
    void RemoveCurrentCommand();
    void ClearFuture();

    // Gestures nest; merging ends with the outermost.
    void BeginGesture();
    void EndGesture();
    bool InGesture() const { return m_gestures > 0; }

    size_t PastSize() const { return m_past.size(); }
    size_t FutureSize() const { return m_future.size(); }

private:
    using Queue = std::deque<std::unique_ptr<XCommand>>;
    void Limit(Queue& queue);
    bool MergeIntoNewest(const XCommand& command);

    Queue m_past;
    Queue m_future;
    int m_limit;
    int m_gestures = 0;
    // The newest command of the past entered in the open gesture.
    bool m_mergeOpen = false;
};

// Opens a gesture of an undo buffer for its lifetime.
class UndoGesture
{
public:
    explicit UndoGesture(UndoBuffer& buffer) : m_buffer(buffer) { m_buffer.BeginGesture(); }
    UndoGesture(const UndoGesture&) = delete;
    UndoGesture& operator=(const UndoGesture&) = delete;
    ~UndoGesture() { m_buffer.EndGesture(); }

private:
    UndoBuffer& m_buffer;
};

// A menu or tool-box command handed to a receiver's Command.
class XSimpleCommand0200 : public XCommand
{
public:
    XSimpleCommand0200(XData& data, XMessageReceiver* receiver, int cmd)
        : XCommand(data), m_cmd(cmd), m_receiver(receiver)
    {
    }
    XCommand* clone() const override { return new XSimpleCommand0200(*this); }
    bool DoAction() override;
    virtual SV::String GetGUIName() const { return SV::String(); }
    // The menu or tool-box id handed on.
    int GetCommandId() const { return m_cmd; }

protected:
    int m_cmd;
    XMessageReceiver* m_receiver;
};

// With a parameter: ReceiveCommand first, then Command.
class XSimpleCommand0200Ex : public XSimpleCommand0200
{
public:
    XSimpleCommand0200Ex(XData& data, XMessageReceiver* receiver, int cmd, int32_t param)
        : XSimpleCommand0200(data, receiver, cmd), m_param(param)
    {
    }
    XCommand* clone() const override { return new XSimpleCommand0200Ex(*this); }
    bool DoAction() override;
    // The parameter handed on (the export commands: the menu id of what is exported).
    int32_t GetParam() const { return m_param; }

private:
    int32_t m_param;
};
