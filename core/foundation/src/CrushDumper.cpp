#include "kyfoundation/CrushDumper.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>

#include "CrashDumpWriter.h"
#include "afx.h"
#include "kyfoundation/DumpText.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/Strings.h"

namespace Ky {

namespace {

std::mutex g_handlerLock;
std::shared_ptr<KywCrushDumper> g_handler;
// The handler the filter calls: read in a signal handler, where no lock may be taken.
std::atomic<KywCrushDumper*> g_active{nullptr};

// How long a crash waits for its dump to be written.
constexpr int kDumpMilliseconds = 3000;

LONG CrushFilter(PEXCEPTION_POINTERS exception)
{
    if (KywCrushDumper* handler = g_active.load()) handler->OnDump(exception);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

namespace detail {

void WriteLocalTimeStamp(std::ostream& out)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[256] = {};
    std::strftime(buffer, sizeof buffer, "<<<<<<<<<<<<%Y%m%d_%H%M%S>>>>>>>>>>>>>>", &local);
    out << buffer << std::endl;
}

bool AppendTextModeFile(const std::wstring& path, const std::string& text)
{
    std::ofstream file(kywin32::ToFsPath(path), std::ios::app | std::ios::binary);
    if (!file) return false;
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    file << lines;
    return static_cast<bool>(file.flush());
}

}  // namespace detail

void KywCrushDumper::OnDumpStream(const CONTEXT* context, std::ostream& out)
{
    WriteCallStack(out, context);
}

void KywCrushDumper::SetCrushDumpHandler(std::shared_ptr<KywCrushDumper> handler)
{
    const bool install = handler != nullptr;
    {
        std::lock_guard lock(g_handlerLock);
        g_active = handler.get();
        g_handler = std::move(handler);
    }
    ::SetUnhandledExceptionFilter(install ? &CrushFilter : nullptr);
}

std::shared_ptr<KywCrushDumper> KywCrushDumper::GetCrushDumpHandler()
{
    std::lock_guard lock(g_handlerLock);
    return g_handler;
}

KywCrushFileDumper::KywCrushFileDumper(const wchar_t* path)
    : m_path(path ? path : L""), m_writer(std::make_unique<detail::CrashDumpWriter>(m_path))
{
}

KywCrushFileDumper::~KywCrushFileDumper() = default;

void KywCrushFileDumper::OnDump(const EXCEPTION_POINTERS* exception)
{
    const CONTEXT* context = exception ? exception->ContextRecord : nullptr;
    if (m_writer->HasHelper()) {
        m_writer->Write(context, kDumpMilliseconds);
        return;
    }
    // No helper (the fork was refused): written here, which a sound heap allows.
    std::wstring folder, name;
    if (GetParentDir(m_path, folder, name) && !folder.empty()) CreateDirectories(folder);
    // Opened before the stack is walked: a file that cannot be opened gets nothing.
    if (!detail::AppendTextModeFile(m_path, std::string())) return;
    std::ostringstream text;
    OnDumpStream(exception ? exception->ContextRecord : nullptr, text);
    detail::AppendTextModeFile(m_path, text.str());
}

void KywCrushFileDumper::OnDumpStream(const CONTEXT* context, std::ostream& out)
{
    WriteTimeStamp(out);
    KywCrushDumper::OnDumpStream(context, out);
}

void KywCrushFileDumper::WriteTimeStamp(std::ostream& out) const
{
    detail::WriteLocalTimeStamp(out);
}

void KywCrushMessageDumper::OnDump(const EXCEPTION_POINTERS* exception)
{
    std::ostringstream text;
    KywCrushDumper::OnDumpStream(exception ? exception->ContextRecord : nullptr, text);
    std::wstring wide;
    ConvertMBS2Unicode(text.str(), wide);
    AfxMessageBox(wide.c_str(), MB_OK);
}

__attribute__((noinline)) void WriteCallStack(std::ostream& out, const CONTEXT* context)
{
    detail::WriteFrames(out, kywin32::CallStack(context));
}

void detail::WriteFrames(std::ostream& out, const std::vector<kywin32::StackFrame>& frames)
{
    // Each line names the function its frame returns to, so the frame of the context (or of this function)
    // itself is not named.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const kywin32::StackFrame& frame = frames[i];
        if (!frame.address) break;
        if (frame.function.empty()) {
            const std::ios::fmtflags flags = out.flags();
            out << "Failed to retrieve symbol information: " << std::hex << std::showbase
                << reinterpret_cast<std::uintptr_t>(frame.address);
            out.flags(flags);  // back to decimal for the lines that follow
        } else if (frame.sourceFile.empty()) {
            out << "??? (---): " << frame.function << "()";
        } else {
            out << frame.sourceFile << "(" << frame.line << "): " << frame.function << "()";
        }
        out << std::endl;
    }
}

}  // namespace Ky
