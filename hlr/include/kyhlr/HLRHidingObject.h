#pragma once
#include "kyhlr/HLRBoundingBox.h"
#include "kyhlr/HLRBucketHolder2D.h"
#include "kyhlr/HLRObservables.h"

namespace KyHLR {

class HLRProjectedTriangleEdge;

// An object that can be hidden and is found by its coded boxes.
class HLRHiddenObject : public HLRBoundingBoxHolder2D, public HLRBoundingBoxHolder3D {};

// An object that can hide edges; it gets its coded boxes only through setBoundingBoxes.
class HLRHidingObject : public HLRHiddenObject {
public:
    HLRBox2D setBoundingBox2D() override;
    HLRBox3D setBoundingBox3D() override;
    virtual void hide(HLRProjectedTriangleEdge& edge) = 0;
    // Sets the object's own coded boxes and extends the two float boxes by its boxes.
    virtual void setBoundingBoxes(HLRBox2D& box2D, HLRBox3D& box3D) = 0;
};

class HLRCompletionObservableHidingObject : public HLRHidingObject, public HLRCompletionObservable {};

class HLRHidingBucketHolder : public HLRBucketHolder2D {
public:
    ~HLRHidingBucketHolder() override = default;
    virtual void hideEdge(HLRProjectedTriangleEdge& edge) = 0;
    // Hides the edge by the objects in the buckets that its box touches, each object once.
    void hideInBuckets(HLRProjectedTriangleEdge& edge);
};

}  // namespace KyHLR
