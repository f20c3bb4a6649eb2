/*
 * Prints the mesh of one box solid for reading by eye: the result of the call, the number of
 * faces, then per face its triangle count, its edge lists and its triangles. It asserts nothing,
 * so the printed numbers cannot make it fail.
 */
#include <gtest/gtest.h>
#include <kymodel/KymModel.h>
#include <iostream>
#include "TessellationFixture.h"
using namespace KyTessellationTest;
TEST(Debug, Box)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody box = KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 2, 3));
    boost::intrusive_ptr<Ky::KyaMeshBody> m(new Ky::KyaMeshBody(box.body, 0.001, kCreaseAngle, kCurveTole));
    std::cout << "result " << m->Tessellate(nullptr) << " faces " << m->GetAllTessellatedFaces().size() << "\n";
    for (auto& [f, fm] : m->GetAllTessellatedFaces()) {
        std::cout << "face tris " << fm->GetVertexIndexArray()->size() << "\n";
        for (auto& [t, l] : fm->GetEdgeLists()) {
            std::cout << "  list";
            // Prints vertex index@parameter[count of triangles around it].
            for (auto& e : *l) std::cout << " " << e.m_nIndex << "@" << e.m_dValue << "[" << e.m_indices.size() << "]";
            std::cout << "\n";
        }
        for (auto& t : *fm->GetVertexIndexArray()) std::cout << "  tri " << t.index[0] << " " << t.index[1] << " " << t.index[2] << "\n";
    }
}
