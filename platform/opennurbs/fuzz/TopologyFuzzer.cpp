// libFuzzer target for the brep and mesh readers: the input is one object's class data (no envelope, no CRC),
// read as a brep or a mesh of a version-4 archive; it must fail cleanly or read, never crash.
#include <cstddef>
#include <cstdint>

#include "opennurbs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    ON_Buffer buffer;
    buffer.Write(size - 1, data + 1);
    ON_BinaryArchiveBuffer archive(ON::read, &buffer);
    archive.SetArchive3dmVersion(4);
    archive.SetArchiveOpenNURBSVersion(200712190);
    if (data[0] & 1) {
        ON_Brep brep;
        if (brep.Read(archive)) {
            brep.IsValid();
            brep.BoundingBox();
        }
    } else {
        ON_Mesh mesh;
        if (mesh.Read(archive)) {
            mesh.IsValid();
            mesh.ComputeVertexNormals();
        }
    }
    return 0;
}
