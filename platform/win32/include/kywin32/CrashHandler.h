#pragma once
// The unhandled-exception filter over fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, so an uncaught C++
// exception too), and stack walks with module, function and line (Boost.Stacktrace over libbacktrace).
#include <cstddef>
#include <string>
#include <vector>

#include "kywin32/WinTypes.h"

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define STATUS_FATAL_APP_EXIT 0x40000015u

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

#define EXCEPTION_MAXIMUM_PARAMETERS 15
#define CONTEXT_FULL 0x0010000Bu

typedef struct _EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    struct _EXCEPTION_RECORD* ExceptionRecord;
    PVOID ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD, *PEXCEPTION_RECORD;

// The registers a stack walk starts from; `Signal` is the POSIX signal behind the exception.
typedef struct _CONTEXT {
    DWORD ContextFlags;
    DWORD64 Rip;
    DWORD64 Rsp;
    DWORD64 Rbp;
    int Signal;
} CONTEXT, *PCONTEXT;

typedef struct _EXCEPTION_POINTERS {
    PEXCEPTION_RECORD ExceptionRecord;
    PCONTEXT ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS;

typedef LONG (*LPTOP_LEVEL_EXCEPTION_FILTER)(PEXCEPTION_POINTERS exceptionInfo);

// Installs the filter (null removes it and restores the signals' earlier handling) and returns the previous one.
// After the filter the process ends by the signal, unless it returns EXCEPTION_CONTINUE_EXECUTION.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
// Fills the context of the calling point.
void RtlCaptureContext(PCONTEXT context);

namespace kywin32 {

struct StackFrame {
    const void* address = nullptr;
    std::string module;      // path of the file that holds the code
    std::string function;    // demangled, without its parameter list; empty when unknown
    std::string sourceFile;  // empty when unknown
    unsigned line = 0;
};

// The frames from `context` outwards (the faulting instruction first for a context of a fault), or from the
// caller of this function when `context` is null.
std::vector<StackFrame> CallStack(const CONTEXT* context = nullptr);

// The return addresses of CallStack's frames, without naming them: safe inside a signal handler once the
// filter is installed (which loads the unwinder). Returns how many of `capacity` were filled.
std::size_t CaptureFrames(const CONTEXT* context, void** addresses, std::size_t capacity);
// The frames of addresses that CaptureFrames gave, in this process or in a copy forked before they were taken.
std::vector<StackFrame> DescribeFrames(const void* const* addresses, std::size_t count);

}  // namespace kywin32
