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
    explicit XCommand(XData& data) : data_(&data) {}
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
    bool CanUndo() const { return (flags_ & 1) != 0; }
    bool CanRedo() const { return (flags_ & 2) != 0; }
    SV::String GetGUIName() const { return name_; }
    XData& GetData() const { return *data_; }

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
    XData* data_;
    SV::String name_;
    uint32_t flags_ = 0;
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
    explicit UndoBuffer(int limit = 10) : limit_(limit) {}
    UndoBuffer(const UndoBuffer&) = delete;
    UndoBuffer& operator=(const UndoBuffer&) = delete;
    ~UndoBuffer();

    void Clear();
    bool CanUndo() const { return !past_.empty() && past_.back()->CanUndo(); }
    bool CanRedo() const { return !future_.empty() && future_.back()->CanRedo(); }
    SV::String GetUndoGUIName() const;
    SV::String GetRedoGUIName() const;
    // A command whose target is gone is dropped and the status bar says so.
    void Undo();
    void Redo();
    void AppendCommand(const XCommand& command);
    XCommand* GetCurrentCommand() const { return past_.empty() ? nullptr : past_.back().get(); }
    void RemoveCurrentCommand();
    void ClearFuture();

    // Gestures nest; merging ends with the outermost.
    void BeginGesture();
    void EndGesture();
    bool InGesture() const { return gestures_ > 0; }

    size_t PastSize() const { return past_.size(); }
    size_t FutureSize() const { return future_.size(); }

private:
    using Queue = std::deque<std::unique_ptr<XCommand>>;
    void Limit(Queue& queue);
    bool MergeIntoNewest(const XCommand& command);

    Queue past_;
    Queue future_;
    int limit_;
    int gestures_ = 0;
    // The newest command of the past entered in the open gesture.
    bool mergeOpen_ = false;
};

// Opens a gesture of an undo buffer for its lifetime.
class UndoGesture
{
public:
    explicit UndoGesture(UndoBuffer& buffer) : buffer_(buffer) { buffer_.BeginGesture(); }
    UndoGesture(const UndoGesture&) = delete;
    UndoGesture& operator=(const UndoGesture&) = delete;
    ~UndoGesture() { buffer_.EndGesture(); }

private:
    UndoBuffer& buffer_;
};

// A menu or tool-box command handed to a receiver's Command.
class XSimpleCommand0200 : public XCommand
{
public:
    XSimpleCommand0200(XData& data, XMessageReceiver* receiver, int cmd)
        : XCommand(data), cmd_(cmd), receiver_(receiver)
    {
    }
    XCommand* clone() const override { return new XSimpleCommand0200(*this); }
    bool DoAction() override;
    virtual SV::String GetGUIName() const { return SV::String(); }
    // The menu or tool-box id handed on.
    int GetCommandId() const { return cmd_; }

protected:
    int cmd_;
    XMessageReceiver* receiver_;
};

// With a parameter: ReceiveCommand first, then Command.
class XSimpleCommand0200Ex : public XSimpleCommand0200
{
public:
    XSimpleCommand0200Ex(XData& data, XMessageReceiver* receiver, int cmd, int32_t param)
        : XSimpleCommand0200(data, receiver, cmd), param_(param)
    {
    }
    XCommand* clone() const override { return new XSimpleCommand0200Ex(*this); }
    bool DoAction() override;

private:
    int32_t param_;
};
