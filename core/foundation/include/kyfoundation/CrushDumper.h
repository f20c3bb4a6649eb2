#pragma once
// Time-stamped call stacks written when an exception escapes every handler: to a text file or a message box.
#include <iosfwd>
#include <memory>
#include <string>

#include "windows.h"

namespace Ky {

class KywCrushDumper {
public:
    KywCrushDumper() = default;
    virtual ~KywCrushDumper() = default;
    KywCrushDumper(const KywCrushDumper&) = delete;
    KywCrushDumper& operator=(const KywCrushDumper&) = delete;

    virtual void OnDump(const EXCEPTION_POINTERS* exception) = 0;
    // The call stack of the context.
    virtual void OnDumpStream(const CONTEXT* context, std::ostream& out);

    // Installs the handler on the unhandled-exception filter; an empty pointer removes the filter.
    static void SetCrushDumpHandler(std::shared_ptr<KywCrushDumper> handler);
    static std::shared_ptr<KywCrushDumper> GetCrushDumpHandler();
};

namespace detail {
class CrashDumpWriter;
}

// Appends one block per crash to the file, creating its missing folders: the time stamp, then the stack. A
// helper process, started here, names the frames and writes the block, so that a crash on a corrupt heap
// still leaves its dump and ends (after three seconds at most) by its signal.
class KywCrushFileDumper : public KywCrushDumper {
public:
    explicit KywCrushFileDumper(const wchar_t* path);
    ~KywCrushFileDumper() override;
    void OnDump(const EXCEPTION_POINTERS* exception) override;
    void OnDumpStream(const CONTEXT* context, std::ostream& out) override;

protected:
    void WriteTimeStamp(std::ostream& out) const;

private:
    std::wstring m_path;
    std::unique_ptr<detail::CrashDumpWriter> m_writer;
};

// Shows the call stack in a message box.
class KywCrushMessageDumper : public KywCrushDumper {
public:
    void OnDump(const EXCEPTION_POINTERS* exception) override;
};

// One line per frame from the context outwards, each naming the function a frame returns to; the calling
// point's stack when `context` is null.
void WriteCallStack(std::ostream& out, const CONTEXT* context);

}  // namespace Ky
