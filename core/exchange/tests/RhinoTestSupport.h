#pragma once
// Shared by the 3dm tests: a reader without its plug-in, the instances an import added, the elements of a tree.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <iterator>
#include <vector>

#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"

namespace RhinoTest {

// A reader whose plug-in is looked for where there is none.
class NoPluginReader : public Ky::KyxRhinoIO {
public:
    NoPluginReader() { SetPluginPath(L"/no/such/folder/libQuorvin.so"); }
};

// The instances an import added under the root assembly, after the work body every model starts with.
inline std::vector<boost::intrusive_ptr<Ky::KymInstance>> Imported(const boost::intrusive_ptr<Ky::KymModel>& model)
{
    const auto& children = model->GetRootInstance()->GetChildAssembly()->GetChildInstances();
    if (children.empty()) {
        ADD_FAILURE() << "no work body";
        return {};
    }
    EXPECT_EQ(children.front()->GetName(), L"Work body");
    return {std::next(children.begin()), children.end()};
}

template <class T>
std::vector<boost::intrusive_ptr<T>> Collect(const boost::intrusive_ptr<Ky::KymObject>& object)
{
    Ky::KyaElementCollectVisitor<T> visitor;
    object->Traverse(visitor);
    return visitor.m_elements;
}

}  // namespace RhinoTest
