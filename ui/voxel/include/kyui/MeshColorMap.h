#pragma once
// KyUI::MeshColorMap: a colour map bound to a mesh and one value per vertex; every accepted change of the map
// recolours the mesh's primitive (per-corner colour indices, band colours or per-vertex colours).
#include <boost/intrusive_ptr.hpp>

#include <vector>

#include "kyui/ColorMap.h"

namespace Ky {
class KymMesh;
}

namespace KyUI {

class MeshColorMap : public ColorMap {
public:
    MeshColorMap(boost::intrusive_ptr<Ky::KymMesh> mesh, const std::vector<float>& values);
    MeshColorMap(const MeshColorMap& other);
    MeshColorMap(MeshColorMap&& other) noexcept;
    MeshColorMap& operator=(const MeshColorMap& other);
    MeshColorMap& operator=(MeshColorMap&& other) noexcept;
    ~MeshColorMap() override;

protected:
    // Throws std::runtime_error, before the mesh is touched, when the values miss a vertex the triangles use.
    void OnUpdateColorTable() override;

private:
    enum class Form { None, Step, Gradation };

    void UpdateColorForStep();
    void UpdateIndexForStep();
    void UpdateColorForGradation();
    void UpdateIndexForGradation();
    void CheckValuesCoverMesh() const;

    boost::intrusive_ptr<Ky::KymMesh> m_mesh;
    std::vector<float> m_vertexValues;
    bool m_gradationIndexBuilt = false;
    std::vector<double> m_lastValues;
    std::vector<ON_Color> m_lastColors;
    // The form the arrays were last written for: a change of form rewrites both.
    Form m_lastForm = Form::None;
};

}  // namespace KyUI
