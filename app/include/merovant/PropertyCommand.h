#pragma once
// Commands 32836 / 32830: the attributes of the parts-list entry behind one instance, edited in the attribute
// dialog; undoable. The caller pushes it onto the undo buffer when IsDone() after its run.
#include <kymodel/KymInstance.h>

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <string>

#include "merovant/UndoRedoBuffer.h"

class PartsAssy;

class PropertyCommand : public UndoableCommand {
public:
    PropertyCommand(Ky::KyvView* view, boost::intrusive_ptr<Ky::KymInstance> target);

    void Undo() override;
    void Redo() override;

    // The dialog ended with OK.
    bool IsDone() const { return m_bDone; }
    PartsAssy* GetPartsAssy() const { return m_pPartsAssy; }

protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;

private:
    void Apply(const std::map<std::wstring, std::wstring>& attrs);

    boost::intrusive_ptr<Ky::KymInstance> m_pTarget;
    // Owned by the document, which outlives the command's place in the undo buffer.
    PartsAssy* m_pPartsAssy = nullptr;
    std::map<std::wstring, std::wstring> m_before;
    std::map<std::wstring, std::wstring> m_after;
    bool m_bDone = false;
};

// The parts-list entry of the document's first instance record whose id is the instance's (an instance the
// document does not know has the empty id); null when there is none.
PartsAssy* FindPartsAssyOfInstance(const class CTarvikDoc& doc, const Ky::KymInstance* instance);
