#define BOOST_STACKTRACE_LINK
#include "kywin32/CrashHandler.h"

#include <dlfcn.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/stacktrace.hpp>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> installedFilter{nullptr};
struct sigaction previousActions[std::size(kSignals)];
std::atomic<bool> inFilter{false};
// The signal whose filter runs, for the time limit's handler.
volatile sig_atomic_t filteredSignal = 0;
// A filter that has not returned after this long (a lock it waits for, a helper that does not answer) ends
// the process by its signal all the same.
constexpr unsigned kFilterSeconds = 4;

DWORD ExceptionCodeOf(int signal, int code)
{
    switch (signal) {
        case SIGSEGV:
            return EXCEPTION_ACCESS_VIOLATION;
        case SIGBUS:
            return EXCEPTION_IN_PAGE_ERROR;
        case SIGILL:
            return EXCEPTION_ILLEGAL_INSTRUCTION;
        case SIGFPE:
            return code == FPE_INTDIV ? EXCEPTION_INT_DIVIDE_BY_ZERO : EXCEPTION_FLT_INVALID_OPERATION;
        default:
            return STATUS_FATAL_APP_EXIT;
    }
}

void Restore()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previousActions[i], nullptr);
}

// The signal's default action, from inside its handler: the exit status names the signal.
void EndBySignal(int signal)
{
    Restore();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

void OnFilterTimeLimit(int)
{
    EndBySignal(filteredSignal);
    _exit(128 + filteredSignal);  // a signal that did not end the process (SIGABRT held by the caller)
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
        filteredSignal = signal;
        struct sigaction limit {};
        limit.sa_handler = OnFilterTimeLimit;
        sigemptyset(&limit.sa_mask);
        struct sigaction previousAlarm {};
        sigaction(SIGALRM, &limit, &previousAlarm);
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
        const unsigned previousSeconds = alarm(kFilterSeconds);
        EXCEPTION_POINTERS pointers{&record, &context};
        const LONG result = filter(&pointers);
        alarm(previousSeconds);
        sigaction(SIGALRM, &previousAlarm, nullptr);
        inFilter = false;
        if (result == EXCEPTION_CONTINUE_EXECUTION) return;
    }
    // End by the signal, as without the filter.
    EndBySignal(signal);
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

// Where a walk's frames begin: at the frame of the context's instruction (the signal handler's frames come
// before it), else after the walking function's own frame.
std::size_t FirstFrame(const CONTEXT* context, const void* const* addresses, std::size_t count)
{
    if (context && context->Rip)
        for (std::size_t i = 0; i < count; ++i) {
            const auto pc = reinterpret_cast<DWORD64>(addresses[i]);
            if (pc == context->Rip || pc + 1 == context->Rip || pc == context->Rip + 1) return i;
        }
    return std::min<std::size_t>(1, count);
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
        // The unwinder is loaded on first use, which allocates: never first inside a handler.
        void* warm[4];
        kywin32::CaptureFrames(nullptr, warm, std::size(warm));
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

std::size_t CaptureFrames(const CONTEXT* context, void** addresses, std::size_t capacity)
{
    if (capacity == 0) return 0;
    // The count includes a terminating null frame.
    const std::size_t stored = boost::stacktrace::safe_dump_to(0, addresses, capacity * sizeof(void*));
    const std::size_t count = stored > 0 ? stored - 1 : 0;
    const std::size_t first = FirstFrame(context, addresses, count);
    std::memmove(addresses, addresses + first, (count - first) * sizeof(void*));
    return count - first;
}

std::vector<StackFrame> DescribeFrames(const void* const* addresses, std::size_t count)
{
    std::vector<StackFrame> frames;
    for (std::size_t i = 0; i < count; ++i) {
        const boost::stacktrace::frame f(addresses[i]);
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

std::vector<StackFrame> CallStack(const CONTEXT* context)
{
    const boost::stacktrace::stacktrace trace;
    std::vector<const void*> addresses;
    for (const auto& frame : trace) addresses.push_back(frame.address());
    const std::size_t first = FirstFrame(context, addresses.data(), addresses.size());
    return DescribeFrames(addresses.data() + first, addresses.size() - first);
}

}  // namespace kywin32
