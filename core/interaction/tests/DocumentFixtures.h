#pragma once
// Documents for the document and serialize-thread tests: one that opens native files through the document
// archive, a view that records its updates, and a template around them.
#include <KymArchive.h>
#include <afxwin.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kyrender/KywDocument.h>

#include <sstream>
#include <string>
#include <vector>

namespace KyTest {

// Opens what KywDocument saved, as a program's document does: the archive reports to the observer.
class NativeDocument : public Ky::KywDocument {
public:
    BOOL OnOpenDocumentWithObserver(wchar_t const* path, Ky::KywSerializeObserver* observer) override
    {
        CFileException fileException;
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fileException)) return FALSE;
        try {
            Ky::KymArchive archive(&file, CArchive::load);
            archive.m_pDocument = this;
            archive.SetObserver(observer);
            Serialize(archive);
            archive.Close();
        } catch (CException* e) {
            e->Delete();
            return FALSE;
        }
        return TRUE;
    }
};

// Records the hints of its updates; never shown.
class RecordingView : public CView {
public:
    std::vector<LPARAM> hints;
    void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(lHint); }
};

// What a model holds, one line per object in walking order: class, names, placements, mesh sizes; the model's
// own line first.
inline std::vector<std::string> FactsOf(const Ky::KymModel& model)
{
    struct Facts : Ky::KyaVisitor {
        std::vector<std::string> lines;
        static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
        bool Visit(boost::intrusive_ptr<Ky::KymObject> object) override
        {
            std::ostringstream line;
            line.precision(17);
            line << object->GetRuntimeClass()->m_lpszClassName;
            if (auto* instance = dynamic_cast<Ky::KymInstance*>(object.get())) {
                line << " " << Narrow(instance->GetName()) << " visible=" << instance->IsVisible();
                if (const auto& xform = instance->GetTransform())
                    for (int i = 0; i < 16; ++i) line << " " << xform->m_xform[i / 4][i % 4];
            } else if (auto* body = dynamic_cast<Ky::KymBody*>(object.get())) {
                line << " " << Narrow(body->GetName()) << " shapes=" << body->GetShapes().size();
            } else if (auto* shape = dynamic_cast<Ky::KymShape*>(object.get())) {
                line << " " << Narrow(shape->GetName()) << " visible=" << shape->IsVisible();
                if (auto* mesh = dynamic_cast<Ky::KymMesh*>(shape); mesh && mesh->GetPrimitive()) {
                    const auto& p = *mesh->GetPrimitive();
                    line << " triangles=" << (p.GetVertexIndexArray() ? p.GetVertexIndexArray()->size() : 0)
                         << " vertices=" << (p.GetVertexArray() ? p.GetVertexArray()->size() : 0);
                }
                ON_BoundingBox box;
                if (shape->CalcBoundingBox(box))
                    line << " box=" << box.m_min.x << "," << box.m_min.y << "," << box.m_min.z << "," << box.m_max.x
                         << "," << box.m_max.y << "," << box.m_max.z;
            } else if (auto* m = dynamic_cast<Ky::KymModel*>(object.get())) {
                line << " " << Narrow(m->GetName());
            }
            lines.push_back(line.str());
            return true;
        }
        void Leave(boost::intrusive_ptr<Ky::KymObject>) override {}
    } facts;
    model.Traverse(facts);
    return facts.lines;
}

}  // namespace KyTest
