#include "merovant/UndoRedoBuffer.h"

#include <afxwin.h>
#include <kyrender/KyvView.h>

namespace {

std::shared_ptr<UndoRedoBuffer>& Global()
{
    static std::shared_ptr<UndoRedoBuffer> buffer;
    return buffer;
}

// Moves the newest entry of `from` to `to` after `step` ran on it; an exception leaves both sides as they were.
template <class Step>
void Transfer(std::deque<UndoRedoBuffer::Entry>& from, std::deque<UndoRedoBuffer::Entry>& to, Step step)
{
    if (from.empty()) return;
    const UndoRedoBuffer::Entry cmd = from.back();
    step(*cmd);
    to.push_back(cmd);
    from.pop_back();
}

// Releases the entries newest first.
void Empty(std::deque<UndoRedoBuffer::Entry>& side)
{
    while (!side.empty()) side.pop_back();
}

}  // namespace

std::shared_ptr<UndoRedoBuffer> UndoRedoBuffer::GetInstance()
{
    auto& buffer = Global();
    if (!buffer) buffer.reset(new UndoRedoBuffer);
    return buffer;
}

void UndoRedoBuffer::Push(Entry cmd)
{
    m_undo.push_back(std::move(cmd));
    Empty(m_redo);
}

void UndoRedoBuffer::Undo()
{
    Transfer(m_undo, m_redo, [](UndoableCommand& cmd) { cmd.Undo(); });
}

void UndoRedoBuffer::Redo()
{
    Transfer(m_redo, m_undo, [](UndoableCommand& cmd) { cmd.Redo(); });
}

void UndoRedoBuffer::Clear()
{
    Empty(m_undo);
    Empty(m_redo);
}

UndoRedoBuffer::Entry UndoRedoBuffer::PeekUndo() const
{
    return m_undo.empty() ? nullptr : m_undo.back();
}

UndoRedoBuffer::Entry UndoRedoBuffer::PeekRedo() const
{
    return m_redo.empty() ? nullptr : m_redo.back();
}

void UndoRedoBuffer::DropCommandsOf(Ky::KyvView* view)
{
    if (!view) return;
    // Every entry left acts in a living view, so its model can be asked.
    const auto model = view->GetModel();
    const auto goes = [&](const Entry& cmd) {
        Ky::KyvView* own = cmd->GetView();
        return own == view || (model && own && own->GetModel() == model);
    };
    for (auto* side : {&m_undo, &m_redo}) std::erase_if(*side, goes);
}

void UndoRedoCommand::OnCommand()
{
    const auto buffer = UndoRedoBuffer::GetInstance();
    const UndoRedoBuffer::Entry entry = m_bUndo ? buffer->PeekUndo() : buffer->PeekRedo();
    if (m_bUndo)
        buffer->Undo();
    else
        buffer->Redo();
    // What was undone or redone is what a save writes.
    if (entry && entry->GetView())
        if (CDocument* doc = entry->GetView()->GetDocument()) doc->SetModifiedFlag(TRUE);
}

void UndoRedoCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    const auto buffer = UndoRedoBuffer::GetInstance();
    pCmdUI->Enable(m_bUndo ? !buffer->IsUndoEmpty() : !buffer->IsRedoEmpty());
}
