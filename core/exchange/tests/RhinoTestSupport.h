#pragma once
// Shared by the 3dm tests: a reader without its plug-in, the instances an import added, the elements of a tree
// and the B-rep parts of a body.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymLoop.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTEdge.h"
#include "kymodel/KymVertex.h"

namespace RhinoTest {

// How a reader's failure begins: its own text, a line end, the file as an absolute path; then ": " and why, when known.
inline std::string FailureHead(const std::string& text, const std::filesystem::path& file)
{
    return text + "\n" + std::filesystem::absolute(file).string();
}

// Whether the failure text is `text` about `file`, with nothing or a reason after the file.
inline ::testing::AssertionResult IsFailureOf(const char* what, const std::string& text,
                                              const std::filesystem::path& file)
{
    const std::string head = FailureHead(text, file);
    const std::string all = what;
    if (all.rfind(head, 0) == 0 && (all.size() == head.size() || all.compare(head.size(), 2, ": ") == 0))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << all << "\" is not \"" << head << "[: reason]\"";
}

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

// A body's face count and the distinct edges and vertices its faces' loops reach.
struct BrepParts {
    std::size_t faces = 0;
    std::set<const Ky::KymEdge*> edges;
    std::set<const Ky::KymVertex*> vertices;
};

inline BrepParts PartsOf(const boost::intrusive_ptr<Ky::KymBody>& body)
{
    BrepParts parts;
    for (const auto& face : Collect<Ky::KymFace>(body)) {
        ++parts.faces;
        for (const auto& loop : face->GetLoops())
            for (const auto& tedge : loop->GetTEdges())
                if (auto edge = tedge->GetEdge()) {
                    parts.edges.insert(edge.get());
                    for (std::size_t end = 0; end < 2; ++end)
                        if (auto v = edge->GetVertex(end)) parts.vertices.insert(v.get());
                }
    }
    return parts;
}

}  // namespace RhinoTest
