#include "kyhlr/HLRHidingObject.h"

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRProjectedTriangleEdge.h"

namespace KyHLR {

HLRBox2D HLRHidingObject::setBoundingBox2D()
{
    throw HLRError("HLRHidingObject::setBoundingBox2D(): Invalid call", "HLRHidingObject", 117);
}

HLRBox3D HLRHidingObject::setBoundingBox3D()
{
    throw HLRError("HLRHidingObject::setBoundingBox3D(): Invalid call", "HLRHidingObject", 124);
}

void HLRHidingBucketHolder::hideInBuckets(HLRProjectedTriangleEdge& edge)
{
    std::vector<HLRBucket2D*> const& buckets = findBuckets(edge.m_box2D);
    for (HLRBucket2D* bucket : buckets)
        for (HLRBoundingBoxHolder2D* object : bucket->m_objects) {
            if (edge.isAllHidden()) break;
            auto* completion = dynamic_cast<HLRCompletionObservable*>(object);
            auto* hiding = dynamic_cast<HLRHidingObject*>(object);
            if (!completion || !hiding || completion->isCompleted()) continue;
            hiding->hide(edge);
            completion->setCompleted(true);
        }
    for (HLRBucket2D* bucket : buckets)
        for (HLRBoundingBoxHolder2D* object : bucket->m_objects)
            if (auto* completion = dynamic_cast<HLRCompletionObservable*>(object)) completion->setCompleted(false);
}

}  // namespace KyHLR
