#pragma once
// A parsed VRML scene as a new branch of a model: grouping nodes become instances with assemblies, each shape an
// instance and body of its own; at the end every transform and the unit factor are applied to the geometry, so
// that no instance of the branch keeps a transform.
#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kyexchange/VRMLNode.h"

class ON_Xform;

namespace Ky {

class KymModel;
class KymObject;
class KymInstance;
class KymShape;
class KymMesh;
class KymPolyline;
class KymPointSet;
class KymMaterial;
class KymTexture;

namespace VRMLImporterNS {

class VRMLImporter;

class VRMLToKyModelConverter {
public:
    VRMLToKyModelConverter() = default;
    VRMLToKyModelConverter(const VRMLToKyModelConverter& other);
    VRMLToKyModelConverter& operator=(const VRMLToKyModelConverter& other);
    virtual ~VRMLToKyModelConverter();

    void SetUnit(double unit) { m_unit = unit; }
    // The model must hold a root instance with an assembly. Throws std::runtime_error("vrml scene too large")
    // before making anything when DEF/USE would expand the scene past its limit.
    boost::intrusive_ptr<KymInstance> Convert(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model);
    // What the last conversion left out and why, one message after the other.
    std::wstring GetErrLog() const { return m_errLog.str(); }

private:
    void ConvertNode(const VRMLImporter* importer, NodePtr node, boost::intrusive_ptr<KymInstance> parent);
    bool CreateKymObject(const VRMLImporter* importer, NodePtr node,
                         std::vector<boost::intrusive_ptr<KymObject>>& objects);

    boost::intrusive_ptr<KymModel> m_model;
    double m_unit = 1.0;
    std::wostringstream m_errLog;
};

void AddInstanceToParent(boost::intrusive_ptr<KymInstance> child, boost::intrusive_ptr<KymInstance> parent);
void AddShapeToParent(boost::intrusive_ptr<KymShape> shape, boost::intrusive_ptr<KymInstance> parent);
bool ConvertShape(const VRMLImporter* importer, NodePtr node, boost::intrusive_ptr<KymModel> model,
                  std::vector<boost::intrusive_ptr<KymObject>>& objects, std::wostream& log);
void ConvertTransform(const VRMLImporter* importer, NodePtr node, boost::intrusive_ptr<KymInstance> instance);
void FlattenTransform(boost::intrusive_ptr<KymInstance> instance, const ON_Xform& xform);

// Geometry: the fan triangles (a, b, c) of polygons separated by negative entries.
struct VRMLTriangle {
    std::uint64_t index[3];
};
bool TriangulateIndex(const std::vector<int>& indices, std::vector<VRMLTriangle>& triangles);
boost::intrusive_ptr<KymMesh> ConvertIndexedFaceSet(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model,
                                                    NodePtr node, std::wostream& log);
bool ConvertIndexedLineSet(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model, NodePtr node,
                           std::vector<boost::intrusive_ptr<KymPolyline>>& lines);
boost::intrusive_ptr<KymPointSet> ConvertPointSet(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model,
                                                  NodePtr node);

// Appearance: null when there is none or it cannot be read (the reason goes to `log`).
boost::intrusive_ptr<KymMaterial> ConvertMaterial(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model,
                                                  NodePtr appearance, std::wostream& log);
boost::intrusive_ptr<KymTexture> ConvertTexture(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model,
                                                NodePtr appearance, std::wostream& log);

}  // namespace VRMLImporterNS
}  // namespace Ky
