// The OBJ export: the visible mesh shapes placed by their whole instance path, the nearest instance's transform
// acting first, as the model's own boxes place them.
#include <KyaMeshPrimitive.h>
#include <afxwin.h>
#include <kyfoundation/RegistryUtil.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kyrender/KyvView.h>

#include <fstream>
#include <sstream>

#include "AppChild.h"
#include "kytest/TempDir.h"
#include "merovant/CTarvikView.h"
#include "merovant/ExportObjCommand.h"

using namespace AppTest;
namespace fs = std::filesystem;

namespace {

boost::intrusive_ptr<Ky::KymInstance> AddInstance(Ky::KymModel& model, Ky::KymInstance& parent, const ON_Xform& xform)
{
    auto instance = model.Create<Ky::KymInstance>();
    instance->SetTransform(xform);
    parent.GetChildAssembly()->AddChildInstance(instance, false);
    return instance;
}

boost::intrusive_ptr<Ky::KymAssembly> AddAssembly(Ky::KymModel& model, Ky::KymInstance& instance)
{
    auto assembly = model.Create<Ky::KymAssembly>();
    instance.SetChildAssembly(assembly);
    return assembly;
}

// A body with one mesh shape, the unit box at the origin.
boost::intrusive_ptr<Ky::KymBody> BoxBody(Ky::KymModel& model)
{
    auto body = model.Create<Ky::KymBody>();
    auto mesh = model.Create<Ky::KymMesh>();
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    mesh->SetPrimitive(primitive);
    body->AddShape(mesh);
    return body;
}

std::vector<ON_3dPoint> ObjVertices(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<ON_3dPoint> points;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string tag;
        ON_3dPoint p;
        if (fields >> tag && tag == "v" && fields >> p.x >> p.y >> p.z) points.push_back(p);
    }
    return points;
}

ON_BoundingBox BoxOf(const std::vector<ON_3dPoint>& points)
{
    ON_BoundingBox box;
    for (const ON_3dPoint& p : points) box.Set(p, box.IsValid());
    return box;
}

void ExpectNear(const ON_3dPoint& a, const ON_3dPoint& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
}

class RecordedCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override { enabled = bOn != FALSE; }
    bool enabled = false;
};

bool ExportEnabled()
{
    RecordedCmdUI item;
    ExportObjCommand command;
    command.DoUpdateCommand(&item);
    return item.enabled;
}

}  // namespace

APP_X_TEST(ObjExport, PlacedByTheWholePathVisibleOnly)
{
    ASSERT_TRUE(StartApp({}));
    Ky::KyvView* view = GetActiveKyvView();
    ASSERT_NE(view, nullptr);
    KyTest::TempDir tmp;

    // root > assembly turned 90 degrees about Z > part shifted by 10 along X > the box; a hidden twin of the
    // assembly holds a visible part of the same body.
    auto model = Ky::KymModel::CreateModel();
    auto root = model->GetRootInstance();
    ON_Xform turn, shift, up;
    turn.Rotation(ON_PI / 2, ON_3dVector::ZAxis, ON_3dPoint::Origin);
    shift = ON_Xform::TranslationTransformation(10, 0, 0);
    up = ON_Xform::TranslationTransformation(0, 0, 5);
    auto turned = AddInstance(*model, *root, turn);
    AddAssembly(*model, *turned);
    auto part = AddInstance(*model, *turned, shift);
    auto body = BoxBody(*model);
    part->SetChildBody(body);
    auto hidden = AddInstance(*model, *root, up);
    hidden->SetVisible(false);
    AddAssembly(*model, *hidden);
    AddInstance(*model, *hidden, ON_Xform(1.0))->SetChildBody(body);
    view->GetDocument()->SetModifiedFlag(FALSE);
    static_cast<Ky::KywDocument*>(view->GetDocument())->SetKymModel(model);

    const PlacedMeshList meshes = CollectVisiblePlacedMeshes(*model);
    ASSERT_EQ(meshes.size(), 1u);
    ExpectNear(meshes[0].second * ON_3dPoint(0, 0, 0), ON_3dPoint(0, 10, 0));

    const fs::path obj = tmp / "model.obj";
    KyQueueDialogAnswer([&](CDialog& d) { EXPECT_TRUE(static_cast<CFileDialog&>(d).KyChoose(obj.wstring().c_str())); });
    ExportObjCommand command;
    command.DoCommand();
    EXPECT_TRUE(MessageBoxes().texts.empty());
    const std::vector<ON_3dPoint> vertices = ObjVertices(obj);
    ASSERT_FALSE(vertices.empty());
    // The box from (0,0,0)-(1,1,1) shifted to x 10..11, then turned: x -1..0, y 10..11.
    const ON_BoundingBox written = BoxOf(vertices);
    ExpectNear(written.m_min, ON_3dPoint(-1, 10, 0));
    ExpectNear(written.m_max, ON_3dPoint(0, 11, 1));
    // Where the model's own placement (and so the drawer) puts the part.
    ON_BoundingBox placed;
    ASSERT_TRUE(model->GetBoundingBox(placed, true, false));
    ExpectNear(written.m_min, placed.m_min);
    ExpectNear(written.m_max, placed.m_max);
    std::wstring folder;
    ASSERT_TRUE(Ky::RegistryUtil::Load(L"ExportObjCommand", L"OldFolder", folder));
    EXPECT_EQ(fs::path(folder).lexically_normal(), (tmp.Path() / "").lexically_normal());

    // The hidden assembly shown: the shared body is written a second time, with its own placement.
    hidden->SetVisible(true);
    const PlacedMeshList both = CollectVisiblePlacedMeshes(*model);
    ASSERT_EQ(both.size(), 2u);
    ExpectNear(both[1].second * ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 5));

    // Meshes only under hidden instances: the item stays enabled, the file holds no geometry.
    hidden->SetVisible(false);
    turned->SetVisible(false);
    EXPECT_TRUE(ExportEnabled());
    const fs::path empty = tmp / "empty.obj";
    KyQueueDialogAnswer(
        [&](CDialog& d) { EXPECT_TRUE(static_cast<CFileDialog&>(d).KyChoose(empty.wstring().c_str())); });
    ExportObjCommand hiddenOnly;
    hiddenOnly.DoCommand();
    EXPECT_TRUE(ObjVertices(empty).empty());
    // No mesh anywhere: disabled.
    static_cast<Ky::KywDocument*>(view->GetDocument())->SetKymModel(Ky::KymModel::CreateModel());
    EXPECT_FALSE(ExportEnabled());

    // A cancelled dialog writes nothing.
    fs::remove(obj);
    KyQueueDialogAnswer([](CDialog& d) { d.EndDialog(IDCANCEL); });
    ExportObjCommand cancelled;
    cancelled.DoCommand();
    EXPECT_FALSE(fs::exists(obj));
    StopApp();
}
