#pragma once

namespace Ky {

class KymModelObject;

// Hears of objects created in and deleted from a model.
class KymModelEventListener {
public:
    virtual void OnCreateModelObject(KymModelObject*) {}
    virtual void OnDeleteModelObject(KymModelObject*) {}
    virtual void OnDeleteModelRemainModelObject(KymModelObject*) {}
};

}  // namespace Ky
