#pragma once
// The 3dm loader plug-in, loaded for one import from the folder of the core library and unloaded after it.
#include <cstddef>
#include <string>

#include "windows.h"

namespace Ky {

class QuorvinPlugin {
public:
    using Load3dmFunc = bool (*)(const wchar_t* path, void*** holder, size_t* size);
    using Free3dmFunc = bool (*)(void** holder);

    // The plug-in file beside the core library.
    static const wchar_t* const kFileName;

    // Loads the plug-in beside the core library; the module stays null when it or one of its entries is missing.
    QuorvinPlugin();
    // Loads the plug-in from an absolute path instead.
    explicit QuorvinPlugin(const std::wstring& path);
    // Gives a held block back to the plug-in, then unloads it.
    ~QuorvinPlugin();
    QuorvinPlugin(const QuorvinPlugin&) = delete;
    QuorvinPlugin& operator=(const QuorvinPlugin&) = delete;

    bool IsLoaded() const { return m_module != nullptr; }
    // Gives back a block still held, then loads the file through the plug-in; false when either fails.
    bool LoadBlock(const wchar_t* path);
    // Gives the held block back (when there is one); false when the plug-in refuses.
    bool FreeBlock();
    // Frees the block and unloads the module.
    void Unload();

    const unsigned char* Block() const
    {
        return m_blockHolder ? static_cast<const unsigned char*>(m_blockHolder[0]) : nullptr;
    }
    size_t BlockSize() const { return m_blockSize; }

private:
    void Load(const std::wstring& path);

    HMODULE m_module = nullptr;
    Load3dmFunc m_load3dm = nullptr;
    Free3dmFunc m_free3dm = nullptr;
    void** m_blockHolder = nullptr;
    size_t m_blockSize = 0;
};

}  // namespace Ky
