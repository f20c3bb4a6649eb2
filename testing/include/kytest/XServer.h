#pragma once
// An X server of the test's own (Xvfb): tests that give real mouse and keyboard input run their windows there, so
// that no other test's window, on the test run's shared server, takes the clicks.
#include <string>

#include <sys/types.h>

namespace KyTest {

class PrivateXServer {
public:
    // Starts Xvfb on a free display and waits for it; Display() is empty when that failed.
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace KyTest
