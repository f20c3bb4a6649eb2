#include "Quorvin.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "opennurbs.h"

namespace {

// Every way out of a load ends the library session it began, once.
struct Session {
    Session() { ON::Begin(); }
    ~Session() { ON::End(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

struct FileCloser {
    void operator()(FILE* fp) const { ON::CloseFile(fp); }
};

// The archive written as version 4 into memory, or false. The caller's variables are set only at the very end.
bool LoadAsVersion4(const wchar_t* path, void*** holder, size_t* size)
{
    Session session;
    ONX_Model model;
    std::unique_ptr<FILE, FileCloser> fp(ON::OpenFile(path, L"rb"));
    if (!fp) return false;
    ON_TextLog log;  // standard output
    {
        ON_BinaryFile file(ON::read3dm, fp.get());
        const bool read = model.Read(file, &log);
        fp.reset();
        if (!read) return false;
    }
    // Version 8 and later are not handed on.
    if (model.m_3dm_file_version > 70) return false;

    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer out(ON::write3dm, &buffer);
        // The block lives only until the importer has read it: deflating its buffers here and inflating them there
        // was most of the load's time, and the format allows them stored.
        out.SetUseBufferCompression(false);
        try {
            if (!model.Write(out, 4, &log)) return false;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
    }
    const std::uint64_t count = buffer.Size();
    if (count == 0 || count > static_cast<std::uint64_t>(SIZE_MAX)) return false;
    std::unique_ptr<void*[]> array(new void*[1]);
    std::unique_ptr<unsigned char[]> block(new unsigned char[static_cast<size_t>(count)]);
    ON_BinaryArchiveBuffer in(ON::read, &buffer);
    if (!in.SeekFromStart(0) || !in.ReadByte(static_cast<size_t>(count), block.get())) return false;
    array[0] = block.release();
    *holder = array.release();
    *size = static_cast<size_t>(count);
    return true;
}

}  // namespace

extern "C" bool Load3dm(const wchar_t* path, void*** holder, size_t* size)
{
    if (!path || !holder || !size) return false;
    // Nothing thrown inside may cross into the caller's module.
    try {
        return LoadAsVersion4(path, holder, size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Load3dm: unknown exception\n");
    }
    return false;
}

extern "C" bool Free3dm(void** holder)
{
    if (holder) {
        delete[] static_cast<unsigned char*>(holder[0]);
        delete[] holder;
    }
    return true;
}
