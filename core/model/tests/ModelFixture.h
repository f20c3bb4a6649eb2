#pragma once
// Small models for the object-model tests.
#include <gtest/gtest.h>

#include <KymArchive.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <string>
#include <type_traits>
#include <vector>

namespace KyModelTest {

using boost::intrusive_ptr;

// A mesh shape holding an axis-aligned box mesh.
inline intrusive_ptr<Ky::KymMesh> MakeBoxMesh(Ky::KymModel& model, ON_3dPoint min, ON_3dPoint max)
{
    auto mesh = model.Create<Ky::KymMesh>();
    intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetDataAsBox(ON_BoundingBox(min, max));
    mesh->SetPrimitive(primitive);
    return mesh;
}

inline ON_Xform Translation(double x, double y, double z)
{
    return ON_Xform::TranslationTransformation(ON_3dVector(x, y, z));
}

// Records every event with the object's address.
struct RecordingListener : Ky::KymModelEventListener {
    std::vector<const void*> created, deleted, remained;
    void OnCreateModelObject(Ky::KymModelObject* p) override { created.push_back(p); }
    void OnDeleteModelObject(Ky::KymModelObject* p) override { deleted.push_back(p); }
    void OnDeleteModelRemainModelObject(Ky::KymModelObject* p) override { remained.push_back(p); }
};

// Stores `object` alone in a document archive at `path`.
inline void StoreObject(const std::wstring& path, const CObject& object)
{
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    Ky::KymArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.WriteObject(&object);
    ar.Close();
}

// An object read alone from an archive, with the model it was stored in, which the archive read
// along with it and which nothing else owns.
template <class T>
struct LoadedObject {
    intrusive_ptr<Ky::KymModel> model;
    intrusive_ptr<T> object;
    T* operator->() const { return object.get(); }
    explicit operator bool() const { return bool(object); }
};

// Reads the one object of class T stored at `path`, not yet finished by a resolver.
template <class T>
LoadedObject<T> LoadObject(const std::wstring& path)
{
    CFile file(path.c_str(), CFile::modeRead);
    Ky::KymArchive ar(&file, CArchive::load);
    T* pLoaded = nullptr;
    ar >> pLoaded;
    ar.Close();
    LoadedObject<T> loaded;
    if constexpr (std::is_base_of_v<Ky::KymModelObject, T>) {
        if (pLoaded) loaded.model = pLoaded->GetModel();
    }
    loaded.object = pLoaded;
    return loaded;
}

inline bool SameBox(const ON_BoundingBox& a, const ON_BoundingBox& b)
{
    return a.m_min == b.m_min && a.m_max == b.m_max;
}

}  // namespace KyModelTest
