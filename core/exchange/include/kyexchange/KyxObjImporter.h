#pragma once
// Wavefront OBJ files with their MTL libraries into mesh shapes, materials and file textures of a model. The
// meshes of one file share its vertex, texture-coordinate and normal arrays; faces of four corners are split at
// their better diagonal, larger ones triangulated in their plane.
#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Ky {

class KymModel;
class KymMesh;
class KymMaterial;
class KymFileTexture;

// Makes the objects of an import; subclasses may add their own set-up. Owned through a shared pointer.
class KyxObjElementCreator {
public:
    virtual boost::intrusive_ptr<KymFileTexture> OnCreateTexture(boost::intrusive_ptr<KymModel> model);
    virtual boost::intrusive_ptr<KymMesh> OnCreateMesh(boost::intrusive_ptr<KymModel> model);
    virtual boost::intrusive_ptr<KymMaterial> OnCreateMaterial(boost::intrusive_ptr<KymModel> model);

protected:
    ~KyxObjElementCreator() = default;
};

class KyxObjImporter {
public:
    KyxObjImporter();
    KyxObjImporter(const KyxObjImporter& other) = default;
    KyxObjImporter& operator=(const KyxObjImporter& other) = default;
    virtual ~KyxObjImporter() = default;

    // `creator` must not be null.
    void SetElementCreator(std::shared_ptr<KyxObjElementCreator> creator) { m_creator = std::move(creator); }
    // The text after "#" of the comment lines of the last file, in file order.
    const std::vector<std::string>& GetComments() const { return m_comments; }

    // Appends the file's meshes to `meshes` (expected empty); false when the file cannot be read.
    bool Import(const wchar_t* path, boost::intrusive_ptr<KymModel> model,
                std::vector<boost::intrusive_ptr<KymMesh>>& meshes);

private:
    std::shared_ptr<KyxObjElementCreator> m_creator;
    std::vector<std::string> m_comments;
};

}  // namespace Ky
