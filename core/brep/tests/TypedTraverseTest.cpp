/*
 * Checks two walks over a model built by hand: GetAllDescendant, which gathers reachable objects
 * in a set, and TypedTraverse, which calls a visitor's Visit on entering a node and Leave once
 * what lies below is done. The set tests compare membership and total size, so an object too many
 * fails as surely as one missing. The order test records both calls as strings and compares the
 * whole sequence.
 */
#include <kybrep/TypedTraverse.h>

#include <string>
#include <vector>

#include "BrepTestModel.h"

namespace {

using namespace KyBrepTest;
using Objects = std::set<intrusive_ptr<Ky::KymObject>>;

// The set is keyed by owning pointers, so the raw pointer is wrapped in a temporary one for the
// lookup. The object must already have another owner, or the end of the temporary would destroy
// it.
bool Holds(const Objects& objects, const Ky::KymObject* p)
{
    return objects.count(intrusive_ptr<Ky::KymObject>(const_cast<Ky::KymObject*>(p))) != 0;
}

TEST(TypedTraverse, ModelWithoutRootInstanceGivesItselfAndItsUserObjects)
{
    auto model = Ky::KymModel::CreateModel();
    // The root instance has to go before the walk, as whatever hangs below it would count too;
    // what remains is the model and the user object, hence 2.
    model->SetRootInstance(nullptr);
    auto user = model->Create<Ky::KymUserObject>();
    model->AddUserObject(user);
    Objects objects;
    Ky::GetAllDescendant(model, objects);
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_TRUE(Holds(objects, model.get()));
    EXPECT_TRUE(Holds(objects, user.get()));
}

TEST(TypedTraverse, AllObjectsOfABodyPlacedTwiceOnceEach)
{
    auto model = Ky::KymModel::CreateModel();
    auto assembly = model->GetRootInstance()->GetChildAssembly();
    Objects fresh;  // what a new model holds already
    // Taken before the body exists, so that the final size can be stated as a difference, whatever
    // a new model contains.
    Ky::GetAllDescendant(model, fresh);
    auto body = model->Create<Ky::KymBody>();
    auto v0 = MakeVertex(*model, ON_3dPoint(0, 0, 0)), v1 = MakeVertex(*model, ON_3dPoint(1, 0, 0));
    auto edge = MakeEdge(*model, v0, v1, std::make_shared<ON_LineCurve>(v0->GetPoint(), v1->GetPoint()));
    auto tedge = AddTrim(*model, *body, edge, false);
    auto face = intrusive_ptr<Ky::KymFace>(tedge->GetLoop()->GetFace());
    auto surface = model->Create<Ky::KymSurface>();
    face->SetSurface(surface);
    auto surfaceMaterial = model->Create<Ky::KymMaterial>();
    // The surface's texture is expected to stay out of the result, while its material and the
    // mesh's texture are expected in it.
    auto surfaceTexture = model->Create<Ky::KymMemTexture>();
    surface->SetMaterial(surfaceMaterial);
    surface->SetTexture(surfaceTexture);
    auto mesh = model->Create<Ky::KymMesh>();
    auto meshTexture = model->Create<Ky::KymMemTexture>();
    mesh->SetTexture(meshTexture);
    body->AddShape(mesh);
    // An edge directly in the shape list is a leaf: its curve and vertices are not reached through it.
    auto v2 = MakeVertex(*model, ON_3dPoint(2, 0, 0));
    // v1 also ends the trimmed edge and is still reached that way; v2 belongs to this edge alone,
    // so its absence shows that the walk stopped here.
    auto loose = MakeEdge(*model, v1, v2, std::make_shared<ON_LineCurve>(v1->GetPoint(), v2->GetPoint()));
    body->AddShape(loose);
    // Both instances hold the same body, so the second placement may add its instance to the set
    // and nothing else.
    for (int i = 0; i < 2; ++i) {
        auto instance = model->Create<Ky::KymInstance>();
        instance->SetChildBody(body);
        assembly->AddChildInstance(instance, false);
    }

    Objects objects;
    Ky::GetAllDescendant(model, objects);
    for (auto const& object : fresh) EXPECT_TRUE(objects.count(object));
    const Ky::KymObject* expected[] = {body.get(),       face.get(),  surface.get(), surfaceMaterial.get(),
                                       tedge->GetLoop(), tedge.get(), edge.get(),    edge->GetCurve().get(),
                                       v0.get(),         v1.get(),    mesh.get(),    meshTexture.get(),
                                       loose.get()};
    for (const Ky::KymObject* p : expected) EXPECT_TRUE(Holds(objects, p));
    EXPECT_FALSE(Holds(objects, surfaceTexture.get()));
    EXPECT_FALSE(Holds(objects, loose->GetCurve().get()));
    EXPECT_FALSE(Holds(objects, v2.get()));
    EXPECT_TRUE(fresh.count(model) && fresh.count(model->GetRootInstance()) && fresh.count(assembly));
    // The 13 expected objects and 2 instances make 15 more than a new model holds; the exact size
    // also catches objects not named above.
    EXPECT_EQ(objects.size(), fresh.size() + std::size(expected) + 2);  // and the two instances
}

// Records the walk in order, skipping what lies below an edge.
struct OrderRecorder : Ky::KyaTypedVisitorBase {
    std::vector<std::string> events;
    // The result tells the walk whether to go below the node: false for KymEdge only, decided by
    // the static type T. Leave is still expected for an edge that was not entered.
    template <class T>
    bool Visit(intrusive_ptr<T> const& node)
    {
        events.push_back(std::string("+") + node->GetRuntimeClass()->m_lpszClassName);
        return !std::is_same_v<T, Ky::KymEdge>;
    }
    template <class T>
    void Leave(intrusive_ptr<T> const& node)
    {
        events.push_back(std::string("-") + node->GetRuntimeClass()->m_lpszClassName);
    }
};

TEST(TypedTraverse, BodyWalkVisitsInTreeOrderAndLeavesWhatItDoesNotEnter)
{
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    auto v0 = MakeVertex(*model, ON_3dPoint(0, 0, 0)), v1 = MakeVertex(*model, ON_3dPoint(1, 0, 0));
    auto edge = MakeEdge(*model, v0, v1, std::make_shared<ON_LineCurve>(v0->GetPoint(), v1->GetPoint()));
    auto tedge = AddTrim(*model, *body, edge, false);
    tedge->SetUVCurve(model->Create<Ky::KymUVCurve>());
    // v0 also ends the edge, but the recorder does not enter edges, so it shows up once, as a
    // shape of the body.
    body->AddShape(v0);
    body->AddProxyMesh(Ky::ProxyMeshMapKey(1.0, 8.0), model->Create<Ky::KymMesh>());
    OrderRecorder recorder;
    Ky::TypedTraverse(body, recorder);
    // Eight nodes give 16 events. Between +KymTEdge and -KymTEdge the UV curve comes before the
    // edge, and the proxy mesh follows the last shape.
    const std::vector<std::string> expected = {
        "+KymBody",  "+KymFace", "+KymLoop", "+KymTEdge",  "+KymUVCurve", "-KymUVCurve", "+KymEdge", "-KymEdge",
        "-KymTEdge", "-KymLoop", "-KymFace", "+KymVertex", "-KymVertex",  "+KymMesh",    "-KymMesh", "-KymBody"};
    EXPECT_EQ(recorder.events, expected);
}

}  // namespace
