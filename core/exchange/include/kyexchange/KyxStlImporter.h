#pragma once
// STL files into new triangle meshes: the binary form is tried first, then the ASCII form.
#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

#include "KyaMeshPrimitive.h"

namespace Ky {

class KyxStlImporter {
public:
    // New meshes are appended (also those read before a failure); false for a file of neither form or any failure.
    static bool ImportSTL(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes);
    // The same; on failure `cause` says why, in the ANSI code page: the file, then the offset or line and what was
    // wrong there ("x.stl: neither binary STL (...) nor ASCII STL (line 2: \"facet\" without \"normal\")").
    static bool ImportSTL(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes, std::string& cause);
    // One mesh with welded vertices and per-triangle normals; false when the size does not match the count.
    // The file layer's errors pass.
    static bool TryToReadSTLAsBinary(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes);
    // One mesh per solid; false for malformed text. A file that cannot be opened throws "cannot open STL file.".
    static bool TryToReadSTLAsAscii(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes);
};

}  // namespace Ky
