#pragma once
// Undo and redo of the exploded views: every editing step that can be taken back is an UndoableCommand, and the one
// process-wide UndoRedoBuffer keeps them once they have run.
#include <kyinteraction/KycCommand.h>

#include <deque>
#include <memory>

namespace Ky {
class KyvView;
}

class UndoableCommand : public Ky::KycUninterruptCommand {
public:
    explicit UndoableCommand(Ky::KyvView* view) : m_pView(view) {}

    // Revert what OnCommand (or the last Redo) did, and do it again; only the buffer calls them.
    virtual void Undo() = 0;
    virtual void Redo() = 0;

    Ky::KyvView* GetView() const { return m_pView; }

protected:
    Ky::KyvView* m_pView;  // not owned
};

class UndoRedoBuffer {
public:
    using Entry = std::shared_ptr<UndoableCommand>;

    // The buffer of the process, made empty by the first call.
    static std::shared_ptr<UndoRedoBuffer> GetInstance();

    // Appends to the undo side and empties the redo side.
    void Push(Entry cmd);
    // Nothing happens on an empty side; a command that throws stays where it was.
    void Undo();
    void Redo();
    void Clear();
    // The newest entry of the undo side, or null.
    Entry PeekUndo() const;
    // The newest entry of the redo side, or null.
    Entry PeekRedo() const;
    bool IsUndoEmpty() const { return m_undo.empty(); }
    bool IsRedoEmpty() const { return m_redo.empty(); }
    // Drops every entry acting in `view` or on its model, from both sides: the view is going away.
    void DropCommandsOf(Ky::KyvView* view);

private:
    UndoRedoBuffer() = default;

    std::deque<Entry> m_undo;  // oldest at the front
    std::deque<Entry> m_redo;
};

// The Undo and Redo menu items: not undoable themselves.
class UndoRedoCommand : public Ky::KycUninterruptCommand {
public:
    explicit UndoRedoCommand(bool undo) : m_bUndo(undo) {}

protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;

private:
    bool m_bUndo;
};
