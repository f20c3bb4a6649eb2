#pragma once
#include <opennurbs.h>

#include <boost/optional.hpp>

#include <list>
#include <string>
#include <vector>

#include "kymodel/KymMemberWrapper.h"
#include "kymodel/KymModelObject.h"

namespace Ky {

class KymArchive;
class KymAssembly;
class KymBody;
class KymInstance;
using KymInstanceList = std::list<boost::intrusive_ptr<KymInstance>>;
using KymParentInstanceList = std::list<KymInstance*>;

// One placed occurrence of an assembly or a body.
class KymInstance : public KymModelObject {
    DECLARE_SERIAL(KymInstance)
    friend class KymModel;
    friend class KymAssembly;
    friend class KymBody;

public:
    ~KymInstance() override;

    const std::wstring& GetName() const { return m_name.Get(); }
    bool IsVisible() const { return m_bVisible.Get(); }
    const boost::optional<ON_Xform>& GetTransform() const { return m_transform.Get(); }
    KymAssembly* GetParentAssembly() const { return m_pParentAssembly.Get(); }
    boost::intrusive_ptr<KymBody> GetChildBody() const;
    boost::intrusive_ptr<KymAssembly> GetChildAssembly() const;
    static std::wstring GetDefaultName() { return L"Instance"; }

    void SetName(const std::wstring& name) { m_name = name; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    void SetTransform(const boost::optional<ON_Xform>& xform) { m_transform = xform; }
    void SetChildBody(boost::intrusive_ptr<KymBody> body);
    void SetChildAssembly(boost::intrusive_ptr<KymAssembly> assembly);
    void EraseChild();

    virtual bool CalcBoundingBox(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const;
    bool DeepCopy(boost::intrusive_ptr<KymInstance> copy, KyuDuplicateMap& map) const;

protected:
    KymInstance();
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor& visitor) const override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    void OnSetParentAssembly(KymAssembly* pAssembly, KymInstanceList::iterator position);
    // Once a load has read everything: cuts each child link of these instances that closes a loop of ownership.
    static void CutOwnershipCycles(const std::vector<KymInstance*>& instances);
    void CutChildAssemblyWhileLoading();
    // What one load read of the tree, settled when everything is read.
    struct LoadedTree;
    static LoadedTree& TrackLoadedTree(CArchive& ar);
    // Once a load has read everything: lets go of the assemblies no instance owns (but the one handed to the reader).
    static void ReleaseUnownedAssemblies(const std::vector<KymInstance*>& instances,
                                         const std::vector<KymAssembly*>& assemblies, const KymArchive& archive);
    // Once a load has read everything: lets go of the instances no assembly and no model owns (but the one handed to
    // the reader).
    static void ReleaseUnownedInstances(const LoadedTree& tree, const KymArchive& archive);
    // A body read by this load, whose parent list may name instances of it.
    static void TrackLoadedBody(CArchive& ar, KymBody* pBody);

    KymMemberWrapper<KymAssembly*> m_pParentAssembly{this, nullptr};
    KymMemberWrapper<KymInstanceList::iterator> m_itInParentAssembly{this};
    KymMemberWrapper<boost::intrusive_ptr<KymBody>>
        m_childBody;  // set up by the constructor: the pointee is incomplete here
    KymMemberWrapper<KymParentInstanceList::iterator> m_itInChildParents{this};
    KymMemberWrapper<boost::intrusive_ptr<KymAssembly>>
        m_childAssembly;  // set up by the constructor: the pointee is incomplete here
    KymMemberWrapper<boost::optional<ON_Xform>> m_transform{this};
    KymMemberWrapper<bool> m_bVisible{this, true};
    KymMemberWrapper<std::wstring> m_name{this, GetDefaultName()};
};

// A list of child instances; may be the child of several instances.
class KymAssembly : public KymModelObject {
    DECLARE_SERIAL(KymAssembly)
    friend class KymModel;
    friend class KymInstance;

public:
    ~KymAssembly() override;

    const KymInstanceList& GetChildInstances() const { return m_childInstances.Get(); }
    const KymParentInstanceList& GetParentInstances() const { return m_parentInstances.Get(); }
    void AddChildInstance(boost::intrusive_ptr<KymInstance> instance, bool bAtFront);
    void EraseChildInstance(boost::intrusive_ptr<KymInstance> instance);
    void EraseAllChildInstances();

    bool CalcBoundingBox(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const;
    bool DeepCopy(boost::intrusive_ptr<KymAssembly> copy, KyuDuplicateMap& map) const;

protected:
    KymAssembly();
    void Serialize(CArchive& ar) override;
    void OnFinishDeserialize() override;
    void OnTraverseChildren(KyaVisitor& visitor) const override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymParentInstanceList::iterator OnSetParentInstance(KymInstance* pInstance);
    void OnEraseFromParentInstance(KymInstance* pInstance);

    KymMemberWrapper<KymInstanceList> m_childInstances{this};
    KymMemberWrapper<KymParentInstanceList> m_parentInstances{this};
};

}  // namespace Ky
