// libFuzzer target: any byte string read as a 3dm archive must fail cleanly or read, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "opennurbs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    ON_Buffer buffer;
    buffer.Write(size, data);
    ON_BinaryArchiveBuffer archive(ON::read3dm, &buffer);
    std::string text;
    ON_TextLog log(text);
    ONX_Model model;
    model.Read(archive, &log);
    return 0;
}
