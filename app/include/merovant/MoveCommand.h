#pragma once
// MoveCommand moves instances by one transform, multiplied on the right of each one's own (its exploded-view
// displacement); MoveAndCreateLineCommand also leaves a move line per instance, from its box centre to where it went.
#include <opennurbs.h>

#include <vector>

#include "merovant/MoveTarget.h"
#include "merovant/UndoRedoBuffer.h"

class CCmdUI;

class MoveCommand : public UndoableCommand {
public:
    explicit MoveCommand(Ky::KyvView* view);

    void Undo() override;
    void Redo() override;

    const std::vector<MoveTarget>& GetTargets() const { return m_targets; }
    void SetTargets(const std::vector<MoveTarget>& targets) { m_targets = targets; }
    const ON_Xform& GetTransform() const { return m_transform; }
    void SetTransform(const ON_Xform& xform) { m_transform = xform; }

protected:
    // With targets: moves them and marks the active view's document modified. Without: the numeric-move entry.
    void OnCommand() override;
    // Enabled while the active view's tool is a pick tool with a selection.
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
    // Each target's transform (the identity when it has none) times the transform, or its inverse when undoing.
    void ApplyTransform(bool undo);
    void InvalidateView() const;

    std::vector<MoveTarget> m_targets;
    ON_Xform m_transform;
};

class MoveAndCreateLineCommand : public MoveCommand {
public:
    explicit MoveAndCreateLineCommand(Ky::KyvView* view);

    void Undo() override;
    void Redo() override;

    bool IsLineVisible() const { return m_bLineVisible; }
    void SetLineVisible(bool visible) { m_bLineVisible = visible; }

protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
    // Before the targets move: one line per target from its centre in root coordinates to that centre moved.
    void CreateMoveLines();
    // Each target's newest line leaves the work body and its list; lines below assemblies move back.
    void RemoveMoveLines();

    // Set true here: the numeric move never sets it and its lines are meant to be seen.
    bool m_bLineVisible = true;
};
