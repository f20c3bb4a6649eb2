#pragma once
// WM_COPYDATA from other programs. A window class's first instance runs a server on the Unix-domain socket
// <runtime folder>/<window class>.sock; peers of other users are refused (SO_PEERCRED). A message is one frame
// {code u32, byte length u32, UTF-16LE payload} (little-endian), answered by the handler's BOOL as a u32 once the
// handler has run. Oversize, truncated and stalled frames are dropped without holding up other peers.
//
// The GUI layer hands messages to the UI thread through a dispatcher:
//
//     auto server = kywin32::CopyDataServer::Start(L"Tarvik",
//         [frame](const COPYDATASTRUCT& data) { return frame->OnCopyData(nullptr, &data); },
//         [](std::function<void()> task) { QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection); });
//
// The dispatcher only posts the task; the server waits until it has run. Without a dispatcher the handler runs on the
// server's own thread.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kywin32/WinTypes.h"

#define WM_COPYDATA 0x004A

typedef struct tagCOPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    LPVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

namespace kywin32 {

// Handles one message; `data.lpData` holds `data.cbData` bytes of UTF-16LE text (no terminator) while it runs.
using CopyDataHandler = std::function<BOOL(const COPYDATASTRUCT& data)>;
// Runs `task` later on the UI thread.
using UiDispatcher = std::function<void(std::function<void()> task)>;

struct CopyDataServerOptions {
    std::size_t maxPayloadBytes = 1 << 20;
    // A peer must deliver its whole frame within this time from its connection; what arrived while the server
    // was busy with other messages still counts.
    std::chrono::milliseconds frameTimeout{5000};
    // Open connections at most: a newcomer beyond them closes the connection heard from longest ago.
    std::size_t maxConnections = 128;
    // The memory all partial frames may hold together; a peer whose frame would pass it is dropped.
    std::size_t maxPendingBytes = std::size_t{16} << 20;
    // How long the server waits before accepting again when the descriptor table is full.
    std::chrono::milliseconds acceptPause{100};
    // The user whose programs may send; -1: the server's own effective user.
    long long allowedUid = -1;
};

class CopyDataServer {
public:
    // The server of `windowClass`; null when a live instance already owns the class (a warning goes to standard
    // error) or the socket cannot be made.
    static std::unique_ptr<CopyDataServer> Start(std::wstring_view windowClass, CopyDataHandler handler,
                                                 UiDispatcher dispatcher = {}, CopyDataServerOptions options = {});
    // Stops and removes the socket; a message whose handler has not run yet is answered FALSE.
    ~CopyDataServer();
    CopyDataServer(const CopyDataServer&) = delete;
    CopyDataServer& operator=(const CopyDataServer&) = delete;

    const std::string& SocketPath() const;

    class Impl;

private:
    explicit CopyDataServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The socket of a window class; empty for a name that cannot be a file name or without a runtime folder.
std::string CopyDataSocketPath(std::wstring_view windowClass);
bool IsCopyDataPeerAllowed(long long peerUid, long long allowedUid);

// Sends one message and waits for the answer (timeout 0: as long as the handler takes). False, with GetLastError():
// ERROR_FILE_NOT_FOUND when no server runs, ERROR_BROKEN_PIPE when the server dropped the message, ERROR_TIMEOUT.
bool SendCopyData(std::wstring_view windowClass, DWORD code, const void* bytes, DWORD byteCount, BOOL& answer,
                  DWORD timeoutMilliseconds = 0);
// The same with `text` sent as UTF-16LE.
bool SendCopyDataText(std::wstring_view windowClass, DWORD code, std::wstring_view text, BOOL& answer,
                      DWORD timeoutMilliseconds = 0);

}  // namespace kywin32
