#pragma once
// Triangle meshes into one STL file, binary or ASCII.
#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

#include "KyaMeshPrimitive.h"

namespace Ky {

class KyxStlExporter {
public:
    // True when the whole file was written; false (never an exception) on any failure, also for more triangles
    // than the format's 32-bit count holds.
    static bool ExportSTL_binary(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh const>> const& meshes);
    static bool ExportSTL_binary(wchar_t const* path,
                                 std::vector<boost::intrusive_ptr<KyaMeshPrimitive const>> const& meshes);
    // One solid named `name`; true when the file was opened and written completely.
    static bool ExportSTL_text(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh const>> const& meshes,
                               std::wstring const& name);
    static bool ExportSTL_text(wchar_t const* path,
                               std::vector<boost::intrusive_ptr<KyaMeshPrimitive const>> const& meshes,
                               std::wstring const& name);
};

}  // namespace Ky
