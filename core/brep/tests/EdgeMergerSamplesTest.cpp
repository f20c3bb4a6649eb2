/*
 * Runs KyaEdgeMerger on B-rep bodies from sample files, loaded with a separate edge for each trim,
 * and compares the number of edges left with the facts recorded for each sample. Trimming edges
 * are listed before the merge and asked for their edges again afterwards, because merging
 * redirects them. The curve ends of the original edges are recorded too, to show that merging
 * leaves no curve turned round.
 */
#include <kybrep/KyaEdgeMerger.h>
#include <kymodel/KymFace.h>
#include <kytest/BrepBodies.h>
#include <kytest/TestData.h>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

using boost::intrusive_ptr;

// Shapes that are not faces are skipped.
std::vector<intrusive_ptr<Ky::KymTEdge>> TEdgesOf(const Ky::KymBody& body)
{
    std::vector<intrusive_ptr<Ky::KymTEdge>> tedges;
    for (auto const& shape : body.GetShapes())
        if (auto* face = dynamic_cast<Ky::KymFace*>(shape.get()))
            for (auto const& loop : face->GetLoops())
                for (auto const& tedge : loop->GetTEdges()) tedges.push_back(tedge);
    return tedges;
}

// Each sample B-rep with an edge per trim merges back to the file's edges; solids pair their trims.
TEST(EdgeMergerSamples, MergedEdgesMatchTheFiles)
{
    const auto files = KyTest::BrepSampleFiles();
    // No sample files means a skip, but files that yield no body fail at the last check.
    if (files.empty()) GTEST_SKIP() << "no 3dm samples in " << KyTest::TestDataDir();
    size_t bodyCount = 0;
    for (auto const& file : files) {
        auto model = Ky::KymModel::CreateModel();
        for (auto const& sample : KyTest::LoadBrepBodiesWithEdgePerTrim(*model, file)) {
            SCOPED_TRACE(sample.name);
            ASSERT_GE(sample.factEdges, 0) << "no facts";
            ++bodyCount;
            const auto tedges = TEdgesOf(*sample.body);
            // Keyed by raw pointer, which is valid because held owns the edges, including those
            // that lose their trims.
            std::map<Ky::KymEdge*, std::pair<ON_3dPoint, ON_3dPoint>> ends;
            std::vector<intrusive_ptr<Ky::KymEdge>> held;  // duplicates live on for the end check
            for (auto const& tedge : tedges)
                if (auto edge = tedge->GetEdge()) {
                    held.push_back(edge);
                    if (auto curve = edge->GetCurve())
                        ends[edge.get()] = {curve->GetPrimitive()->PointAtStart(), curve->GetPrimitive()->PointAtEnd()};
                }

            // Every trim has an edge of its own; a solid's edges are all used twice.
            if (sample.factSolid) {
                // A solid with 12 edges, such as a box, must start with 24.
                EXPECT_EQ(held.size(), 2u * sample.factEdges);
            }

            Ky::KyaEdgeMerger(0.01, 8.0)(sample.body);

            std::set<Ky::KymEdge*> distinct;
            for (auto const& tedge : tedges)
                if (auto edge = tedge->GetEdge()) distinct.insert(edge.get());
            EXPECT_EQ(static_cast<int>(distinct.size()), sample.factEdges);
            if (sample.factSolid) {
                for (Ky::KymEdge* edge : distinct) {
                    ASSERT_EQ(edge->GetTEdges().size(), 2u);
                    // The two faces that meet at an edge of a solid run along it in opposite
                    // directions, so exactly one of the trims is reversed.
                    EXPECT_NE(edge->GetTEdges().front()->IsReverse3D(), edge->GetTEdges().back()->IsReverse3D());
                }
            }
            // Covers the duplicates as well as the surviving edges.
            for (auto const& [edge, before] : ends) {
                auto curve = edge->GetCurve()->GetPrimitive();
                EXPECT_LT(curve->PointAtStart().DistanceTo(before.first), 1e-9);
                EXPECT_LT(curve->PointAtEnd().DistanceTo(before.second), 1e-9);
            }
        }
    }
    EXPECT_GT(bodyCount, 0u);
}

}  // namespace
