// The 3dm reader: options, the header check and the two ways of reading a file.
#include "kyexchange/KyxRhinoIO.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "BinaryArchiveReader.h"
#include "kyexchange/QuorvinPlugin.h"
#include "kyfoundation/Strings.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymVertex.h"
#include "kywin32/Utf16.h"
#include "windows.h"

namespace Ky {

namespace {

const char kHeaderText[] = "3D Geometry File Format";

// openNURBS between Begin and End for the guard's life, also when a failure leaves.
class OpenNurbsScope {
public:
    OpenNurbsScope() { ON::Begin(); }
    ~OpenNurbsScope() { ON::End(); }
    OpenNurbsScope(const OpenNurbsScope&) = delete;
    OpenNurbsScope& operator=(const OpenNurbsScope&) = delete;
};

class FileCloser {
public:
    explicit FileCloser(FILE* fp) : m_fp(fp) {}
    ~FileCloser() { Close(); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    void Close()
    {
        if (m_fp) ON::CloseFile(m_fp);
        m_fp = nullptr;
    }

private:
    FILE* m_fp;
};

// The file as a message names it: absolute, so that a part file named beside its parts list names its folder too;
// in the ANSI code page, as exception texts are.
std::string NamedFile(const wchar_t* path)
{
    std::error_code error;
    const std::filesystem::path given = kywin32::ToFsPath(path);
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);
    std::string narrow;
    ConvertUnicode2MBS(kywin32::FromFsPath(error ? given : absolute), narrow);
    return narrow;
}

// The failure's own text first, then the file and, when known, why: "cannot open file\n/a/b.3dm: Permission denied".
[[noreturn]] void Fail(const std::string& text, const wchar_t* path, const std::string& reason = {})
{
    throw std::runtime_error(text + "\n" + NamedFile(path) + (reason.empty() ? "" : ": " + reason));
}

std::string VersionText(int version)
{
    return "3dm version " + std::to_string(version / 10) + "." + std::to_string(version % 10) + " is not supported";
}

[[noreturn]] void ThrowVersion(int version, const char* supported, const wchar_t* path)
{
    throw std::runtime_error(VersionText(version) + "\n" + supported + "\n" + NamedFile(path));
}

// Why a read stopped, from its log: the first error without its mark (later ones follow from it), else the log's
// first line.
std::string FirstError(const std::string& log)
{
    const auto lineAt = [&log](std::size_t start) {
        const std::size_t end = log.find('\n', start);
        return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    constexpr char kMark[] = "ERROR: ";
    if (const std::size_t at = log.find(kMark); at != std::string::npos) return lineAt(at + sizeof kMark - 1);
    const std::size_t first = log.find_first_not_of('\n');
    return first == std::string::npos ? std::string() : lineAt(first);
}

// A FIFO, device or folder named as a 3dm file (the platform's opens refuse them rather than wait on them).
[[noreturn]] void ThrowNotARegularFile(const wchar_t* path)
{
    std::string narrow;
    ConvertUnicode2MBS(path, narrow);
    throw std::runtime_error(narrow + " is not a regular file");
}

// The header's version: the last two of its 32 characters as a decimal number.
int ReadHeaderVersion(const wchar_t* path)
{
    FILE* fp = _wfopen(path, L"rb");
    if (!fp && (errno == ENXIO || errno == EISDIR)) ThrowNotARegularFile(path);
    if (!fp) Fail("your file not found", path, std::strerror(errno));
    FileCloser closer(fp);
    char header[33] = {};
    if (std::fread(header, 1, 32, fp) != 32) Fail("this file contains shorter bytes than header", path);
    const char* found = std::strstr(header, kHeaderText);
    if (found != header) Fail("this file may not 3dm file", path);
    const char digits[3] = {header[30], header[31], '\0'};
    return std::atoi(digits);
}

// Why the plug-in refused the file, which it does not say: versions above 7 it refuses by their number; otherwise
// the read it stumbled on, made again here with the same library (failures only).
std::string PluginRefusal(const wchar_t* path, int headerVersion)
{
    if (headerVersion > 70) return VersionText(headerVersion);
    FILE* fp = _wfopen(path, L"rb");
    if (!fp) return std::strerror(errno);
    FileCloser closer(fp);
    std::string text;
    ON_TextLog log(text);
    ONX_Model onx;
    ON_BinaryFile file(ON::read3dm, fp);
    if (onx.Read(file, &log)) return {};
    return FirstError(text);
}

}  // namespace

KyxRhinoIO::KyxRhinoIO(double tolerance, bool convertCurve, bool convertSurface, bool mergeMeshData,
                       bool shareInstances)
    : m_defaultColor(127, 127, 127, 255),
      m_mergeTolerance(tolerance),
      m_convertCurve(convertCurve),
      m_convertSurface(convertSurface),
      m_mergeMeshData(mergeMeshData)
{
    if (shareInstances) m_sharedInstances.emplace();
}

KyxRhinoIO::KyxRhinoIO(const KyxRhinoIO& other) = default;
KyxRhinoIO& KyxRhinoIO::operator=(const KyxRhinoIO& other) = default;
KyxRhinoIO::~KyxRhinoIO() = default;

void KyxRhinoIO::Import(const wchar_t* path, boost::intrusive_ptr<KymModel> model,
                        std::map<KymBody*, ExtraInfo>* extraInfo, std::vector<LayerInfo>* layers)
{
    if (!path) throw std::runtime_error("your file not found");
    OpenNurbsScope openNurbs;
    m_filePath = path;
    m_targetModel = model;
    ONX_Model onx;
    m_onxModel = &onx;
    m_extraInfo = extraInfo;
    m_layerNames.clear();
    m_leftOut = KyxLeftOut();

    ReadModel(path, onx);

    try {
        if (layers) ConvertLayerInfo(*layers);
        ConvertRhinoToKym();
    } catch (const std::exception& e) {
        // The conversion's own text, then the file it met it in, as the read's failures name theirs.
        std::string text = e.what();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        throw KyxRhinoIOError(text + "\n" + NamedFile(path));
    }
    m_targetModel.reset();
}

void KyxRhinoIO::ReadModel(const wchar_t* path, ONX_Model& onx)
{
    const int version = ReadHeaderVersion(path);
    // What the read met, for the message when it fails.
    std::string logText;
    ON_TextLog log(logText);
    if (version >= 50) {
        QuorvinPlugin plugin = m_pluginPath.empty() ? QuorvinPlugin() : QuorvinPlugin(m_pluginPath);
        if (!plugin.IsLoaded()) Fail("fail to initialize Quorvin", path);
        if (!plugin.LoadBlock(path)) Fail("cannot Load file", path, PluginRefusal(path, version));
        {
            BinaryArchiveReader archive(plugin.Block(), plugin.BlockSize());
            if (!onx.Read(archive, &log)) Fail("fail to read from a binary reader", path, FirstError(logText));
        }
        if (onx.m_3dm_file_version > 50) ThrowVersion(onx.m_3dm_file_version, "supported version is under 5.0", path);
        // The plug-in goes before the conversion starts.
        plugin.Unload();
        return;
    }
    FILE* fp = _wfopen(path, L"rb");
    if (!fp) Fail("cannot open file", path, std::strerror(errno));
    bool read = false;
    {
        FileCloser closer(fp);
        ON_BinaryFile file(ON::read3dm, fp);
        read = onx.Read(file, &log);
    }
    if (!read) Fail("fail to read from a binary file", path, FirstError(logText));
    if (onx.m_3dm_file_version > 40) ThrowVersion(onx.m_3dm_file_version, "supported version is under 4.0", path);
}

}  // namespace Ky
