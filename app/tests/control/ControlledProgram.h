#pragma once
// The program started in the background as a peer drives it: standard output read for "ready", standard error kept
// in a file, requests sent with merovant-send.
#include <string>
#include <vector>

#include <sys/types.h>

#include "kytest/TempDir.h"

class ControlledProgram {
public:
    explicit ControlledProgram(std::vector<std::string> args);
    ~ControlledProgram();
    ControlledProgram(const ControlledProgram&) = delete;
    ControlledProgram& operator=(const ControlledProgram&) = delete;

    bool WaitForReady(int seconds);
    // merovant-send's printed answer ("1", "0") or its error text.
    std::string Send(unsigned code, const std::string& text);
    // merovant-send --shared-memory SharedMemory: the block's text.
    std::string SharedMemoryText();
    std::string Errors() const;
    bool Terminate(int seconds);
    // The exit code (128 + the signal for a program a signal ended), or -1 when it has not ended within the time.
    int Wait(int seconds);
    // What the program printed on standard output so far (as far as WaitForReady read it).
    const std::string& Output() const { return m_output; }
    pid_t Pid() const { return m_pid; }

private:
    KyTest::TempDir m_dir;
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_output;
};
