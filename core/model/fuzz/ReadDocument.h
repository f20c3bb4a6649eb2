#pragma once
// A document file read as the program opens one: the one object of any stored class, then the back links
// finished by the resolver; then everything read is let go. Shared by the fuzz target and the damaged-document
// test, so that a fuzz input is replayed exactly as it was found.
#include <KymArchive.h>
#include <kymodel/KymModel.h>
#include <kyrender/KywBackIteratorResolver.h>

#include <boost/intrusive_ptr.hpp>

#include <filesystem>
#include <stdexcept>

namespace KyFuzz {

// True when the document was read, false when it was refused with an exception; bad input never goes further.
inline bool ReadAndRelease(const std::filesystem::path& path)
{
    using namespace Ky;
    try {
        CFile file(path.wstring().c_str(), CFile::modeRead);
        KymArchive ar(&file, CArchive::load);
        CObject* object = ar.ReadObject(nullptr);
        ar.Close();
        // The archive hands over what it read: a model, or an object with the model read along with it.
        boost::intrusive_ptr<KymModel> model;
        boost::intrusive_ptr<KymObject> held;
        if (auto* m = dynamic_cast<KymModel*>(object)) {
            model = m;
        } else if (auto* mo = dynamic_cast<KymModelObject*>(object)) {
            model = mo->GetModel();
            held = mo;
        } else if (auto* o = dynamic_cast<KymObject*>(object)) {
            held = o;
        } else {
            delete object;
        }
        if (model) KywBackIteratorResolver::Resolve(*model);
        return true;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::exception&) {
    }
    return false;
}

}  // namespace KyFuzz
