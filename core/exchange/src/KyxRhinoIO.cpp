// The 3dm reader: options, the header check and the two ways of reading a file.
#include "kyexchange/KyxRhinoIO.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "BinaryArchiveReader.h"
#include "kyexchange/QuorvinPlugin.h"
#include "kyfoundation/Strings.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymVertex.h"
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

[[noreturn]] void ThrowVersion(int version, const char* supported)
{
    throw std::runtime_error("3dm version " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                             " is not supported\n" + supported + "\n");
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
    if (!fp) throw std::runtime_error("your file not found");
    FileCloser closer(fp);
    char header[33] = {};
    if (std::fread(header, 1, 32, fp) != 32) throw std::runtime_error("this file contains shorter bytes than header");
    const char* found = std::strstr(header, kHeaderText);
    if (found != header) throw std::runtime_error("this file may not 3dm file");
    const char digits[3] = {header[30], header[31], '\0'};
    return std::atoi(digits);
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
        throw KyxRhinoIOError(e.what());
    }
    m_targetModel.reset();
}

void KyxRhinoIO::ReadModel(const wchar_t* path, ONX_Model& onx)
{
    const int version = ReadHeaderVersion(path);
    ON_TextLog log;
    if (version >= 50) {
        QuorvinPlugin plugin = m_pluginPath.empty() ? QuorvinPlugin() : QuorvinPlugin(m_pluginPath);
        if (!plugin.IsLoaded()) throw std::runtime_error("fail to initialize Quorvin");
        if (!plugin.LoadBlock(path)) throw std::runtime_error("cannot Load file");
        {
            BinaryArchiveReader archive(plugin.Block(), plugin.BlockSize());
            if (!onx.Read(archive, &log)) throw std::runtime_error("fail to read from a binary reader");
        }
        if (onx.m_3dm_file_version > 50) ThrowVersion(onx.m_3dm_file_version, "supported version is under 5.0");
        // The plug-in goes before the conversion starts.
        plugin.Unload();
        return;
    }
    FILE* fp = _wfopen(path, L"rb");
    if (!fp) throw std::runtime_error("cannot open file");
    bool read = false;
    {
        FileCloser closer(fp);
        ON_BinaryFile file(ON::read3dm, fp);
        read = onx.Read(file, &log);
    }
    if (!read) throw std::runtime_error("fail to read from a binary file");
    if (onx.m_3dm_file_version > 40) ThrowVersion(onx.m_3dm_file_version, "supported version is under 4.0");
}

}  // namespace Ky
