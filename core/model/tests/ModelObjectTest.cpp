// Reference counts, change counting, listeners and the model's own lifetime.
#include <kymodel/KymUserObject.h>

#include "ModelFixture.h"

using namespace Ky;
using namespace KyModelTest;

namespace {

// Counts destructor runs in a static, so a test can still see that an object died once no pointer
// to it is left. The counter is shared by the whole test program, so each test that reads it sets
// it to zero first.
struct CountingUserObject : KymUserObject {
    static inline int s_destroyed = 0;
    CountingUserObject() = default;
    ~CountingUserObject() override { ++s_destroyed; }
};

}  // namespace

// The object's life is checked from three sides: the destructor counter, the listener's deleted
// list and the number of registered objects. That number falls back to 4, which is the default
// tree every new model starts with.
TEST(ModelObject, NewObjectCountsAndDiesWithItsLastPointer)
{
    auto model = KymModel::CreateModel();
    auto listener = std::make_shared<RecordingListener>();
    model->AddEventListener(listener);
    CountingUserObject::s_destroyed = 0;
    {
        // This is the sole pointer to the object. Registration in the model must not hold a
        // reference of its own, or the object would outlive the inner block and the counter below
        // would stay at 0.
        auto object = model->Create<CountingUserObject>();
        EXPECT_EQ(object->GetChangedCount(), 1);
        EXPECT_TRUE(model->IsRegistered(object.get()));
    }
    EXPECT_EQ(CountingUserObject::s_destroyed, 1);
    ASSERT_EQ(listener->deleted.size(), 1u);
    EXPECT_EQ(model->GetRegisteredCount(), 4u);
}

TEST(ModelObject, IdentifiersDiffer)
{
    auto model = KymModel::CreateModel();
    auto a = model->Create<KymBody>();
    auto b = model->Create<KymBody>();
    // GUID is a plain 16-byte struct without padding, so comparing the bytes compares the whole
    // value. A non-zero result means the two differ.
    EXPECT_NE(0, std::memcmp(&a->GetUUID(), &b->GetUUID(), sizeof(GUID)));
}

// Setters do not compare old and new values. Any call counts once on the object and once on its
// model, so a caller that watches the counts may see a change where the value is the same.
TEST(ModelObject, EqualValueStillCountsOnMemberOwnerAndModel)
{
    auto model = KymModel::CreateModel();
    auto instance = model->Create<KymInstance>();
    const auto own = instance->GetChangedCount();
    const auto modelCount = model->GetChangedCount();
    instance->SetName(instance->GetName());
    EXPECT_EQ(instance->GetChangedCount(), own + 1);
    EXPECT_EQ(model->GetChangedCount(), modelCount + 1);
}

// A body's own setter raises the body's count by 2 but the model's by 1. A change to a shape
// climbs from shape to body to model and adds 1 at each level. Code that compares counts should
// therefore test for a difference, not for a step of one.
TEST(ModelObject, BodyChangeCountsTwiceShapeChangeTravelsToBody)
{
    auto model = KymModel::CreateModel();
    KymBody* body = model->GetWorkBody();
    auto shape = MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    body->AddShape(shape);

    // Read after AddShape, so that whatever adding the shape counted is not mixed into the
    // differences below.
    auto bodyCount = body->GetChangedCount();
    auto modelCount = model->GetChangedCount();
    body->SetName(L"part");
    EXPECT_EQ(body->GetChangedCount(), bodyCount + 2);
    EXPECT_EQ(model->GetChangedCount(), modelCount + 1);

    // Read again because the rename above has already moved both counts.
    bodyCount = body->GetChangedCount();
    modelCount = model->GetChangedCount();
    const auto shapeCount = shape->GetChangedCount();
    shape->SetColor(ON_Color(1, 2, 3));
    EXPECT_EQ(shape->GetChangedCount(), shapeCount + 1);
    EXPECT_EQ(body->GetChangedCount(), bodyCount + 1);
    EXPECT_EQ(model->GetChangedCount(), modelCount + 1);
}

// The mesh shape keeps two counts. IncPrimitiveChangedCount raises the primitive's count and
// leaves the shape's own alone, while GetModifiablePrimitive raises both, and does so on the call
// itself, before the caller has changed anything.
TEST(ModelObject, PrimitiveCountsOnlyItselfWhenIncremented)
{
    auto model = KymModel::CreateModel();
    auto mesh = MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    const auto primitive = mesh->GetPrimitiveChangedCount();
    const auto own = mesh->GetChangedCount();
    mesh->IncPrimitiveChangedCount();
    EXPECT_EQ(mesh->GetPrimitiveChangedCount(), primitive + 1);
    EXPECT_EQ(mesh->GetChangedCount(), own);
    mesh->GetModifiablePrimitive();
    // Measured from the start of the test: one from the explicit increment and one from
    // GetModifiablePrimitive make 2, while the shape's own count has moved by 1.
    EXPECT_EQ(mesh->GetPrimitiveChangedCount(), primitive + 2);
    EXPECT_EQ(mesh->GetChangedCount(), own + 1);
}

namespace {

// Logs the walk as text, "V:" on entering and "L:" on leaving an object, followed by its runtime
// class name. With `prune` left null no object matches, so the whole tree is walked.
struct PruningVisitor : KyaVisitor {
    std::vector<std::string> events;
    const CRuntimeClass* prune = nullptr;
    bool Visit(intrusive_ptr<KymObject> o) override
    {
        events.push_back(std::string("V:") + o->GetRuntimeClass()->m_lpszClassName);
        // Returning false keeps the walk out of the object's children. The runtime class pointers
        // are compared directly, so a class derived from the pruned one would still be entered.
        return o->GetRuntimeClass() != prune;
    }
    void Leave(intrusive_ptr<KymObject> o) override
    {
        events.push_back(std::string("L:") + o->GetRuntimeClass()->m_lpszClassName);
    }
};

}  // namespace

// The walk goes depth first, and each Visit is paired with a Leave. The pruned assembly still gets
// its Leave although its children are skipped, so a visitor that keeps a stack can pop in Leave in
// both cases.
TEST(ModelObject, TraverseVisitsInOrderAndPrunes)
{
    auto model = KymModel::CreateModel();
    PruningVisitor all;
    model->Traverse(all);
    EXPECT_EQ(all.events,
              (std::vector<std::string>{"V:KymModel", "V:KymInstance", "V:KymAssembly", "V:KymInstance", "V:KymBody",
                                        "L:KymBody", "L:KymInstance", "L:KymAssembly", "L:KymInstance", "L:KymModel"}));
    PruningVisitor pruned;
    pruned.prune = RUNTIME_CLASS(KymAssembly);
    model->Traverse(pruned);
    EXPECT_EQ(pruned.events, (std::vector<std::string>{"V:KymModel", "V:KymInstance", "V:KymAssembly", "L:KymAssembly",
                                                       "L:KymInstance", "L:KymModel"}));
}

// The tree is root instance, assembly, work instance, work body. These four make up the registered
// count; the model does not count itself. Other tests here build on this 4 as their starting
// number.
TEST(Model, CreateModelBuildsTheDefaultTree)
{
    auto model = KymModel::CreateModel();
    EXPECT_EQ(model->GetName(), L"Model");
    auto root = model->GetRootInstance();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), L"Root Instance");
    auto assembly = root->GetChildAssembly();
    ASSERT_TRUE(assembly);
    ASSERT_EQ(assembly->GetChildInstances().size(), 1u);
    auto work = assembly->GetChildInstances().front();
    EXPECT_EQ(work->GetName(), L"Work body");
    EXPECT_EQ(work->GetChildBody().get(), model->GetWorkBody());
    EXPECT_TRUE(model->GetUserObjects().empty());
    EXPECT_EQ(model->GetRegisteredCount(), 4u);
}

// Listeners are kept without duplicates, so adding one twice brings one notification per event.
// The test's own shared pointer keeps the listener alive after removal, so its record can still be
// read.
TEST(Model, ListenerRegisteredTwiceHearsOnceAndRemovalWaitsForNextEvent)
{
    auto model = KymModel::CreateModel();
    auto listener = std::make_shared<RecordingListener>();
    model->AddEventListener(listener);
    model->AddEventListener(listener);
    model->Create<KymBody>();
    EXPECT_EQ(listener->created.size(), 1u);
    model->RemoveEventListener(listener.get());
    model->Create<KymBody>();
    EXPECT_EQ(listener->created.size(), 1u);
}

namespace {

// Removes or adds listeners from inside its notification.
struct MeddlingListener : RecordingListener {
    // Not owning. It has to be set before the first event whenever `remove` or `add` is set,
    // because the callback calls through it.
    KymModel* model = nullptr;
    const KymModelEventListener* remove = nullptr;
    std::shared_ptr<KymModelEventListener> add;
    void OnCreateModelObject(KymModelObject* p) override
    {
        RecordingListener::OnCreateModelObject(p);
        // The field is cleared as its value is taken, so the listener is removed once and later
        // events pass by this line. The same holds for `add` below.
        if (remove) model->RemoveEventListener(std::exchange(remove, nullptr));
        if (add) model->AddEventListener(std::exchange(add, nullptr));
    }
};

}  // namespace

// The listener notified first removes the second during the event. The second still hears that
// event and misses the next, giving 1 call against 2 for the first.
TEST(Model, RemovalInsideANotificationLetsTheCurrentOneFinish)
{
    auto model = KymModel::CreateModel();
    auto a = std::make_shared<MeddlingListener>();
    auto b = std::make_shared<MeddlingListener>();
    // Notification runs in ascending address order, not in the order of adding. Which of the two
    // allocations lies lower is not known beforehand, so the roles are given out here. std::less
    // is used because it orders unrelated pointers, which the plain operator does not promise.
    auto first = std::less<const void*>()(a.get(), b.get()) ? a : b;
    auto second = first == a ? b : a;
    first->model = model.get();
    first->remove = second.get();
    model->AddEventListener(a);
    model->AddEventListener(b);
    model->Create<KymBody>();
    EXPECT_EQ(second->created.size(), 1u);
    model->Create<KymBody>();
    EXPECT_EQ(second->created.size(), 1u);
    EXPECT_EQ(first->created.size(), 2u);
}

// Whether a listener added in the middle of an event hears that event depends on where its address
// falls. Above the adder it is still ahead of the walk and gets 1 call, then 2; below, the walk
// has passed it and it gets 0, then 1.
TEST(Model, ListenerAddedInsideANotificationHearsItByAddressOrder)
{
    auto model = KymModel::CreateModel();
    auto adder = std::make_shared<MeddlingListener>();
    auto x = std::make_shared<RecordingListener>();
    adder->model = model.get();
    adder->add = x;
    model->AddEventListener(adder);
    model->Create<KymBody>();
    const bool bGreater = std::less<const void*>()(adder.get(), x.get());
    EXPECT_EQ(x->created.size(), bGreater ? 1u : 0u);
    model->Create<KymBody>();
    EXPECT_EQ(x->created.size(), bGreater ? 2u : 1u);
}

// Five objects are registered when the model goes. The four of the default tree die and are
// reported as deleted. The extra body is still held from outside, so it is reported as remaining
// and loses its link to the model instead of keeping a dangling one.
TEST(Model, ReleasingTheModelReportsEveryObject)
{
    auto listener = std::make_shared<RecordingListener>();
    intrusive_ptr<KymBody> kept;
    {
        auto model = KymModel::CreateModel();
        model->AddEventListener(listener);
        auto extra = model->Create<KymBody>();
        kept = extra;
    }
    EXPECT_EQ(listener->deleted.size(), 4u);
    ASSERT_EQ(listener->remained.size(), 1u);
    EXPECT_EQ(listener->remained.front(), kept.get());
    EXPECT_EQ(kept->GetModel(), nullptr);
}

namespace {

// Takes a new pointer to every dying object, as a careless listener would.
struct ResurrectingListener : RecordingListener {
    void OnDeleteModelObject(KymModelObject* p) override
    {
        RecordingListener::OnDeleteModelObject(p);
        // Taking and dropping this pointer moves the reference count up and down again while the
        // object is already being deleted. That second drop must not start another delete.
        intrusive_ptr<KymModelObject> again(p);
    }
};

}  // namespace

TEST(ModelObject, PointerTakenWhileDyingDoesNotDeleteTwice)
{
    auto model = KymModel::CreateModel();
    auto listener = std::make_shared<ResurrectingListener>();
    model->AddEventListener(listener);
    CountingUserObject::s_destroyed = 0;
    // The returned pointer is a temporary, so the object is created and dies within this one
    // statement.
    model->Create<CountingUserObject>();
    EXPECT_EQ(CountingUserObject::s_destroyed, 1);
    EXPECT_EQ(listener->deleted.size(), 1u);
}

// The model's box is cached and tied to change counts, not to the geometry itself. Code that edits
// a primitive without raising a count goes on getting the old box, here (1, 1, 1) although the
// mesh already reaches (2, 2, 2).
TEST(Model, BoundingBoxIsComputedAgainOnlyAfterAChange)
{
    auto model = KymModel::CreateModel();
    auto mesh = MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    model->GetWorkBody()->AddShape(mesh);
    ON_BoundingBox box;
    ASSERT_TRUE(model->GetBoundingBox(box, false, false));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 1, 1));
    // Changed behind the counters: the cached box stays.
    intrusive_ptr<KyaMesh> primitive(const_cast<KyaMesh*>(mesh->GetPrimitive().get()));
    // The const_cast goes round GetModifiablePrimitive, which would have raised the counts and so
    // spoiled the case.
    primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 2, 2)));
    ASSERT_TRUE(model->GetBoundingBox(box, false, false));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 1, 1));
    model->GetWorkBody()->ForceInvalidateBoundingBox();
    // The rename touches no geometry. It serves as the change after which the model asks for its
    // box again, and it comes after the body's own box was dropped.
    model->SetName(L"changed");
    ASSERT_TRUE(model->GetBoundingBox(box, false, false));
    EXPECT_EQ(box.m_max, ON_3dPoint(2, 2, 2));
}

// An object has two separate links: the model it was created in and the model whose user object
// list holds it. Adding it to b takes it off a's list and changes the second link alone.
TEST(UserObject, AddingToASecondModelMovesIt)
{
    auto a = KymModel::CreateModel();
    auto b = KymModel::CreateModel();
    auto object = a->Create<KymUserObject>();
    EXPECT_EQ(object->GetParentModel(), nullptr);
    a->AddUserObject(object);
    EXPECT_EQ(object->GetParentModel(), a.get());
    b->AddUserObject(object);
    EXPECT_TRUE(a->GetUserObjects().empty());
    ASSERT_EQ(b->GetUserObjects().size(), 1u);
    EXPECT_EQ(object->GetParentModel(), b.get());
    // A copy made with a null model joins the model the source was created in, here a, although
    // the source is now listed in b. It starts in no list, so its parent is null.
    auto copy = boost::static_pointer_cast<KymUserObject>(object->Duplicate(nullptr));
    EXPECT_EQ(copy->GetParentModel(), nullptr);
    EXPECT_EQ(copy->GetModel(), a.get());
    b->EraseUserObject(object);
    EXPECT_EQ(object->GetParentModel(), nullptr);
}

namespace {

// Holds objects outside the model and lets them go when told the model is gone.
struct HoldingListener : RecordingListener {
    std::vector<intrusive_ptr<KymModelObject>> held;
    void OnDeleteModelRemainModelObject(KymModelObject* p) override
    {
        RecordingListener::OnDeleteModelRemainModelObject(p);
        // Drops all three objects during the notification about the first, so two of them die
        // while the model is still working through what remains. `p` was held here too and must
        // not be used after this line. The model then reports one remaining object, not three.
        held.clear();
    }
};

}  // namespace

TEST(Model, ListenerReleasingRemainingObjectsWhileTheModelDies)
{
    auto listener = std::make_shared<HoldingListener>();
    CountingUserObject::s_destroyed = 0;
    {
        auto model = KymModel::CreateModel();
        model->AddEventListener(listener);
        for (int i = 0; i < 3; ++i) listener->held.push_back(model->Create<CountingUserObject>());
    }
    EXPECT_EQ(CountingUserObject::s_destroyed, 3);
    EXPECT_EQ(listener->remained.size(), 1u);
}

// Adoption moves registration, not tree structure. The part keeps its tree and its pointers while
// its objects already answer to the adopter, so they leave the adopter's count when the part dies.
TEST(Model, AdoptedObjectsBelongToTheAdopterAndLeaveWithTheirLastPointer)
{
    auto model = KymModel::CreateModel();
    intrusive_ptr<KymInstance> instance;
    {
        auto part = KymModel::CreateModel();
        instance = part->Create<KymInstance>();
        auto body = part->Create<KymBody>();
        instance->SetChildBody(body);
        part->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
        const std::size_t before = model->GetRegisteredCount();
        const long long changed = model->GetChangedCount();
        model->AdoptObjects(*part);
        EXPECT_EQ(part->GetRegisteredCount(), 0u);
        // The part's own root, assembly, work instance and work body come along: 4 + the two made here.
        EXPECT_EQ(model->GetRegisteredCount(), before + 6);
        EXPECT_GT(model->GetChangedCount(), changed);
        EXPECT_EQ(instance->GetModel(), model.get());
        EXPECT_EQ(body->GetModel(), model.get());
        EXPECT_TRUE(model->IsRegistered(body.get()));
        // The instance now hangs in both assemblies, since adding it here does not take it out of
        // the part's. This second holder and the outer pointer carry it past the end of the part.
        model->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
        EXPECT_EQ(part->GetRootInstance()->GetChildAssembly()->GetChildInstances().size(), 1u);
    }
    // The part model's own tree died with it and left the adopter; what was moved out stays.
    EXPECT_EQ(model->GetRegisteredCount(), 4u + 2u);
    // The local body pointer is gone by now; the instance's child pointer is what keeps the body
    // alive and registered.
    EXPECT_TRUE(model->IsRegistered(instance->GetChildBody().get()));
    // Adopting itself changes nothing: the count stays at 6 and no object is dropped or registered
    // twice.
    model->AdoptObjects(*model);
    EXPECT_EQ(model->GetRegisteredCount(), 6u);
}

// The refusal comes before anything is moved, so the part still has its 4 objects and can be
// adopted later. Once the listener is removed, 4 + 4 gives 8.
TEST(Model, AModelWithListenersRefusesToAdopt)
{
    auto model = KymModel::CreateModel();
    auto part = KymModel::CreateModel();
    auto listener = std::make_shared<RecordingListener>();
    model->AddEventListener(listener);
    EXPECT_THROW(model->AdoptObjects(*part), std::logic_error);
    EXPECT_EQ(part->GetRegisteredCount(), 4u);
    // A listener removed earlier no longer stands in the way.
    model->RemoveEventListener(listener.get());
    model->AdoptObjects(*part);
    EXPECT_EQ(model->GetRegisteredCount(), 8u);
    EXPECT_TRUE(listener->created.empty());
}
