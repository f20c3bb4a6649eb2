#include "kyfoundation/BinaryFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "windows.h"

namespace Ky::BinaryFile {

static_assert(sizeof(long) == 8, "64-bit stream positions");

namespace {

FileHandle& Checked(const std::shared_ptr<FileHandle>& file)
{
    if (!file || !file->m_stream) throw std::runtime_error("empty file");
    return *file;
}

}  // namespace

FileHandle::~FileHandle()
{
    if (m_stream) std::fclose(m_stream);
}

std::shared_ptr<FileHandle> Open(const std::filesystem::path& path, Mode mode)
{
    const wchar_t* text = nullptr;
    switch (mode) {
        case Mode::Read:
            text = L"rb";
            break;
        case Mode::Write:
            text = L"wb";
            break;
        case Mode::Append:
            text = L"ab";
            break;
        default:
            throw std::runtime_error("invalid mode");
    }
    const std::wstring name = kywin32::FromFsPath(path);
    errno = 0;
    std::FILE* stream = nullptr;
    if (_wfopen_s(&stream, name.c_str(), text) != 0) stream = nullptr;
    // A file that another program holds open is still reachable with a shared open.
    if (!stream && errno == EACCES) stream = _wfsopen(name.c_str(), text, _SH_DENYNO);
    if (!stream) throw std::runtime_error(std::strerror(errno));
    auto handle = std::make_shared<FileHandle>(stream, 0);
    handle->m_size = std::filesystem::file_size(path);
    return handle;
}

void Read(const std::shared_ptr<FileHandle>& file, void* data, std::uint64_t size)
{
    FileHandle& f = Checked(file);
    if (std::fread(data, 1, size, f.m_stream) != size) throw std::runtime_error("end of file");
}

void Write(const std::shared_ptr<FileHandle>& file, const void* data, std::uint64_t size)
{
    FileHandle& f = Checked(file);
    const std::size_t written = std::fwrite(data, 1, size, f.m_stream);
    f.m_size += written;
    if (written != size) throw std::runtime_error("cannot write file");
}

void Seek(const std::shared_ptr<FileHandle>& file, std::int64_t offset, Origin origin)
{
    FileHandle& f = Checked(file);
    int whence = 0;
    switch (origin) {
        case Origin::Begin:
            whence = SEEK_SET;
            break;
        case Origin::End:
            whence = SEEK_END;
            break;
        case Origin::Current:
            whence = SEEK_CUR;
            break;
        default:
            throw std::runtime_error("invalid origin");
    }
    if (std::fseek(f.m_stream, static_cast<long>(offset), whence) != 0) throw std::runtime_error("cannot seek file");
}

std::uint64_t Position(const std::shared_ptr<FileHandle>& file)
{
    FileHandle& f = Checked(file);
    return static_cast<std::uint64_t>(std::ftell(f.m_stream));
}

std::uint64_t Size(const std::shared_ptr<FileHandle>& file)
{
    return Checked(file).m_size;
}

}  // namespace Ky::BinaryFile
