#define BOOST_STACKTRACE_LINK
#include "kywin32/CrashHandler.h"

#include <dlfcn.h>
#include <signal.h>
#include <ucontext.h>

#include <atomic>
#include <boost/stacktrace.hpp>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> installedFilter{nullptr};
struct sigaction previousActions[std::size(kSignals)];
std::atomic<bool> inFilter{false};

DWORD ExceptionCodeOf(int signal, int code)
{
    switch (signal) {
    case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS: return EXCEPTION_IN_PAGE_ERROR;
    case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE: return code == FPE_INTDIV ? EXCEPTION_INT_DIVIDE_BY_ZERO : EXCEPTION_FLT_INVALID_OPERATION;
    default: return STATUS_FATAL_APP_EXIT;
    }
}

void Restore()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previousActions[i], nullptr);
}

void OnFatalSignal(int signal, siginfo_t* info, void* rawContext)
{
    LPTOP_LEVEL_EXCEPTION_FILTER filter = installedFilter.load();
    // A fault inside the filter itself ends the process the ordinary way.
    if (filter && !inFilter.exchange(true)) {
        EXCEPTION_RECORD record{};
        record.ExceptionCode = ExceptionCodeOf(signal, info ? info->si_code : 0);
        record.ExceptionAddress = info ? info->si_addr : nullptr;
        CONTEXT context{};
        context.ContextFlags = CONTEXT_FULL;
        context.Signal = signal;
#if defined(__x86_64__)
        if (rawContext) {
            const auto* uc = static_cast<const ucontext_t*>(rawContext);
            context.Rip = static_cast<DWORD64>(uc->uc_mcontext.gregs[REG_RIP]);
            context.Rsp = static_cast<DWORD64>(uc->uc_mcontext.gregs[REG_RSP]);
            context.Rbp = static_cast<DWORD64>(uc->uc_mcontext.gregs[REG_RBP]);
            if (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE)
                record.ExceptionAddress = reinterpret_cast<PVOID>(context.Rip);
        }
#endif
        if (signal == SIGSEGV && info) {
            record.NumberParameters = 2;
            record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
        }
        EXCEPTION_POINTERS pointers{&record, &context};
        const LONG result = filter(&pointers);
        inFilter = false;
        if (result == EXCEPTION_CONTINUE_EXECUTION) return;
    }
    // End by the signal, as without the filter.
    Restore();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Room to run the filter when the stack itself overflowed.
void EnsureAlternateStack()
{
    // Kept for the process's life; the static pointer keeps it reachable for leak checkers.
    static void* memory = nullptr;
    if (memory) return;
    static const std::size_t size = 256 * 1024;
    memory = std::malloc(size);
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (stack.ss_sp) sigaltstack(&stack, nullptr);
}

// The name without its parameter list and qualifiers, as a symbol handler gives it ("ns::Class::Method").
std::string WithoutParameters(std::string name)
{
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const char* suffix : {" const", " volatile", " &&", " &", " noexcept"}) {
            const std::size_t n = std::strlen(suffix);
            if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) {
                name.resize(name.size() - n);
                trimmed = true;
            }
        }
    }
    if (name.empty() || name.back() != ')') return name;
    int depth = 0;
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == ')') ++depth;
        if (name[i] == '(' && --depth == 0) return i ? name.substr(0, i) : name;
    }
    return name;
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = installedFilter.exchange(filter);
    if (filter && !previous) {
        EnsureAlternateStack();
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previousActions[i]);
    } else if (!filter && previous) {
        Restore();
    }
    return previous;
}

void RtlCaptureContext(PCONTEXT context)
{
    *context = CONTEXT{};
    context->ContextFlags = CONTEXT_FULL;
    context->Rip = reinterpret_cast<DWORD64>(__builtin_return_address(0));
    context->Rsp = reinterpret_cast<DWORD64>(__builtin_frame_address(0));
}

namespace kywin32 {

std::vector<StackFrame> CallStack(const CONTEXT* context)
{
    const boost::stacktrace::stacktrace trace;
    std::size_t first = 1;  // this function
    if (context && context->Rip) {
        // Start at the frame of the context's instruction (the signal handler's frames come before it).
        for (std::size_t i = 0; i < trace.size(); ++i) {
            const auto pc = reinterpret_cast<DWORD64>(trace[i].address());
            if (pc == context->Rip || pc + 1 == context->Rip || pc == context->Rip + 1) {
                first = i;
                break;
            }
        }
    }
    std::vector<StackFrame> frames;
    for (std::size_t i = first; i < trace.size(); ++i) {
        const auto& f = trace[i];
        StackFrame frame;
        frame.address = f.address();
        Dl_info info{};
        if (dladdr(f.address(), &info) && info.dli_fname) frame.module = info.dli_fname;
        frame.function = WithoutParameters(f.name());
        frame.sourceFile = f.source_file();
        frame.line = static_cast<unsigned>(f.source_line());
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace kywin32
