#pragma once
// The named shared memory "SharedMemory" through which a peer program reads the program's answers: one
// text of the ANSI code page ended by a NUL, in a block of 32768 bytes, written by the UI thread.
#include <memory>
#include <string>
#include <vector>

class SharedMemory {
public:
    static constexpr std::size_t kSize = 32768;

    // Creates the mapping, or opens it when another process made it first.
    explicit SharedMemory(const std::wstring& name = L"SharedMemory");
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    bool IsValid() const { return m_hMapping != nullptr; }
    // The system's text for a mapping that could not be made; empty otherwise.
    const std::wstring& GetErrorText() const { return m_errorText; }

    // Copies the text with its NUL into the block. A text that does not fit ends at the last whole
    // character of the ANSI code page that leaves room for the NUL. False without a mapping or view.
    bool WriteText(const std::string& text) const;
    // The text up to its NUL (the block's end at most).
    std::string ReadText() const;

private:
    void* m_hMapping = nullptr;
    std::wstring m_errorText;
};

// The process's block, made during static initialisation; null after static destruction.
const std::shared_ptr<SharedMemory>& GetSharedMemory();

// Writes through the process's block; skipped (false) when it could not be made.
bool WriteSharedMemoryText(const std::string& text);

// The mapping's failure waits for the GUI: shown once, in a message box captioned "エラー", by the first
// call after the application is up; nothing when the mapping exists.
void ShowSharedMemoryFailure();

// The length of the longest start of `text` that ends on a whole character of the ANSI code page and
// is at most `limit` bytes.
std::size_t WholeCharacterPrefix(const std::string& text, std::size_t limit);

// The items of `first` joined by ",", ";", the items of `second` joined by ",", in the ANSI code page;
// the separators in an item are replaced as in a written field.
std::string FormatPickedIds(const std::vector<std::wstring>& first, const std::vector<std::wstring>& second);
