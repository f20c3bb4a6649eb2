/*
 * Binds the Load3dm and Free3dm functions of a shared library at run time and keeps at most one
 * loaded block. Both constructors go through Load, which binds the library with both functions or
 * leaves the object empty, and LoadBlock on an empty object returns false. LoadBlock, FreeBlock
 * and Unload share the block holder.
 */
#include "kyexchange/QuorvinPlugin.h"

#include "kyfoundation/CoreModule.h"

namespace Ky {

const wchar_t* const QuorvinPlugin::kFileName = L"libQuorvin.so";

QuorvinPlugin::QuorvinPlugin()
{
    wchar_t corePath[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(GetKyrandelKernelInstanceHandle(), corePath, MAX_PATH);
    // A length of MAX_PATH means the path was cut off, so it counts as a failure.
    if (length == 0 || length >= MAX_PATH) return;
    std::wstring path(corePath, length);
    // The folder ends at the last separator; a path without one names no folder.
    const size_t slash = path.find_last_of(L"/\\");
    if (slash == std::wstring::npos) return;
    path.resize(slash + 1);
    path += kFileName;
    Load(path);
}

QuorvinPlugin::QuorvinPlugin(const std::wstring& path)
{
    Load(path);
}

QuorvinPlugin::~QuorvinPlugin()
{
    Unload();
}

void QuorvinPlugin::Load(const std::wstring& path)
{
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_module) return;
    m_load3dm = reinterpret_cast<Load3dmFunc>(GetProcAddress(m_module, "Load3dm"));
    m_free3dm = reinterpret_cast<Free3dmFunc>(GetProcAddress(m_module, "Free3dm"));
    // Both functions or none: the other methods test only m_module before they call through the
    // pointers.
    if (!m_load3dm || !m_free3dm) {
        FreeLibrary(m_module);
        m_module = nullptr;
        m_load3dm = nullptr;
        m_free3dm = nullptr;
    }
}

bool QuorvinPlugin::FreeBlock()
{
    if (!m_module || !m_blockHolder) return true;
    m_blockSize = 0;
    const bool freed = m_free3dm(m_blockHolder);
    // Cleared even when the call reports failure, so the same block is not handed back twice.
    m_blockHolder = nullptr;
    return freed;
}

bool QuorvinPlugin::LoadBlock(const wchar_t* path)
{
    if (!m_module || !FreeBlock()) return false;
    return m_load3dm(path, &m_blockHolder, &m_blockSize);
}

void QuorvinPlugin::Unload()
{
    if (!m_module) return;
    // The block goes first, because m_free3dm points into the library that is unloaded next.
    FreeBlock();
    FreeLibrary(m_module);
    m_module = nullptr;
    m_load3dm = nullptr;
    m_free3dm = nullptr;
}

}  // namespace Ky
