/*
 * Holds a part's shapes, name and placing instances together with two kinds of derived data:
 * tessellated meshes stored by tolerance key, and bounding boxes. Shapes and meshes are held by
 * counted pointers, so they live at least as long as the body lists them. Instances and shapes are
 * friends, which lets them reach the private links and members that other code can only read. The
 * bounding box and tessellation calls take their input from the shape list, so a change to the
 * shapes has to be followed by dropping what was derived from them.
 */
#pragma once
#include <opennurbs.h>

#include <array>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "kymodel/KymInstance.h"
#include "kymodel/KymMemberWrapper.h"
#include "kymodel/KymModelObject.h"

namespace Ky {

class KymBodyObject;
class KymShape;
class KymMesh;
class KyaTessellateObserver;

// The key of a cached tessellation: the first and the third tessellation parameter.
struct ProxyMeshMapKey {
    ProxyMeshMapKey(double dFirst, double dSecond) : m_dFirst(dFirst), m_dSecond(dSecond) {}
    // Orders by the first value and uses the second only on a tie: (0.1, 5) comes before (0.2, 1),
    // and (0.1, 1) before (0.1, 5). Two keys are the same only when both values match exactly. NaN
    // must not be used, as it compares as neither less nor greater and breaks the map's order.
    bool operator<(const ProxyMeshMapKey& other) const
    {
        return m_dFirst < other.m_dFirst || (m_dFirst == other.m_dFirst && m_dSecond < other.m_dSecond);
    }
    double m_dFirst;
    double m_dSecond;
};

using KymShapeList = std::list<boost::intrusive_ptr<KymShape>>;
using KymProxyMeshMap = std::map<ProxyMeshMapKey, boost::intrusive_ptr<KymMesh>>;

// One part: an ordered list of shapes, the instances that place it and its cached tessellations.
class KymBody : public KymModelObject {
    DECLARE_SERIAL(KymBody)
    friend class KymModel;
    // Lets an instance call the private OnSetParentInstance and OnEraseFromParentInstance, so the
    // link is made and undone from the instance's side.
    friend class KymInstance;
    friend class KymShape;

public:
    ~KymBody() override;  // NOLINT(bugprone-exception-escape): see the definition

    const KymParentInstanceList& GetParentInstances() const { return m_parentInstances.Get(); }
    // Gives a reference to the list and not a copy, so a loop that adds or erases shapes should
    // run over its own copy.
    const KymShapeList& GetShapes() const { return m_shapes.Get(); }
    const std::wstring& GetName() const { return m_name.Get(); }
    const KymProxyMeshMap& GetProxyMeshes() const { return m_proxyMeshes.Get(); }
    void SetName(const std::wstring& name) { m_name = name; }

    void AddShape(boost::intrusive_ptr<KymShape> shape);
    bool InsertShape(boost::intrusive_ptr<KymShape> shape, boost::intrusive_ptr<KymShape> reference, bool bBefore);
    void EraseShape(boost::intrusive_ptr<KymShape> shape);
    void EraseAllShapes();

    void AddProxyMesh(const ProxyMeshMapKey& key, boost::intrusive_ptr<KymMesh> mesh);
    void RemoveProxyMesh(boost::intrusive_ptr<KymMesh> mesh);
    void RemoveAllProxyMeshes();
    // Hands back the key along with the mesh, because the entry found may have been stored under
    // another key than the one asked for.
    bool FindProxyMeshOfSatisfyTolerance(const ProxyMeshMapKey& key,
                                         std::pair<ProxyMeshMapKey, boost::intrusive_ptr<KymMesh>>& found) const;

    const ON_BoundingBox& GetBoundingBox(bool bVisibleOnly, bool bFromProxyMesh) const;
    bool GetBoundingBox(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const;
    boost::intrusive_ptr<KymMesh> Tessellate(double d1, double d2, double d3, KyaTessellateObserver* pObserver);

    virtual void InvalidateBoundingBox();
    virtual void ForceInvalidateBoundingBox();
    virtual std::wstring GetLabelName() const;
    virtual void OnDescendantIsChanged(KymBodyObject* pObject);
    virtual bool Transform(const ON_Xform& xform);

    void OnPreModify() override;
    bool DeepCopy(boost::intrusive_ptr<KymBody> copy, KyuDuplicateMap& map) const;

protected:
    // Protected, so a body cannot be constructed freely from outside; KymModel gets in as a
    // friend, and the serial macro's own factory as a member.
    KymBody();
    void Serialize(CArchive& ar) override;
    void OnFinishDeserialize() override;
    void OnTraverseChildren(KyaVisitor& visitor) const override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;
    bool CalcBoundingBox_impl(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const;

private:
    struct BoundingBoxEntry {
        ON_BoundingBox m_box;
        // False from the start, so a new body has no cached box and m_box means nothing until this
        // is set.
        bool m_bValid = false;
    };
    KymParentInstanceList::iterator OnSetParentInstance(KymInstance* pInstance);
    void OnEraseFromParentInstance(KymInstance* pInstance);
    void SerializeProxyMeshes(CArchive& ar);

    KymMemberWrapper<KymParentInstanceList> m_parentInstances{this};
    KymMemberWrapper<KymShapeList> m_shapes;  // set up by the constructor: the pointee is incomplete here
    KymMemberWrapper<std::wstring> m_name{this};
    KymMemberWrapper<KymProxyMeshMap> m_proxyMeshes;  // set up by the constructor: the pointee is incomplete here
    // Mutable so that the const bounding box calls can store their result. Four entries match the
    // combinations of the two flags, visible only and from proxy mesh.
    mutable std::array<BoundingBoxEntry, 4> m_boundingBoxes;
};

}  // namespace Ky
