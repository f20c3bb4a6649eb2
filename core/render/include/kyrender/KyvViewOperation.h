/*
 * Lets callers run a command and query its state through the base class alone: the public calls
 * are non-virtual and forward to protected hooks that derived commands override. The view comes in
 * with every call and is not stored, so one object can serve several views.
 */
#pragma once
// Small commands that act on a given view and report whether they are enabled and "on" for it.
#include <boost/noncopyable.hpp>

#include "kyrender/EViewDirection.h"

namespace Ky {

class KyvView;

class KyvViewOperation : private boost::noncopyable {
public:
    virtual ~KyvViewOperation() = default;
    // Does not ask IsEnable first, so a null view reaches the override unchecked.
    bool Execute(KyvView* view) { return OnExecute(view); }
    bool IsEnable(const KyvView* view) const { return OnIsEnable(view); }
    bool IsRunning(const KyvView* view) const { return OnIsRunning(view); }

protected:
    virtual bool OnExecute(KyvView* view) = 0;
    virtual bool OnIsEnable(const KyvView* view) const { return view != nullptr; }
    virtual bool OnIsRunning(const KyvView*) const { return false; }
};

class KyvViewOperationFit : public KyvViewOperation {
protected:
    bool OnExecute(KyvView* view) override;
};

class KyvViewOperationChangeViewDirection : public KyvViewOperation {
public:
    explicit KyvViewOperationChangeViewDirection(EViewDirection direction) : m_direction(direction) {}

protected:
    bool OnExecute(KyvView* view) override;

private:
    EViewDirection m_direction;
};

class KyvViewOperationChangePerseMode : public KyvViewOperation {
protected:
    bool OnExecute(KyvView* view) override;
    // Replaces the base answer, which is false for any view.
    bool OnIsRunning(const KyvView* view) const override;
};

}  // namespace Ky
