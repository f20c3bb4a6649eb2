#pragma once
#include <exception>
#include <string>

namespace KyHLR {

// The library's error for paths that a correct run never reaches.
class HLRError : public std::exception {
public:
    HLRError(std::string const& message, std::string const& file, int line);
    HLRError(HLRError const&) = default;
    HLRError& operator=(HLRError const&) = default;
    ~HLRError() override;
    char const* what() const noexcept override;

protected:
    std::string m_message;
};

// Thrown by the progress machinery when the caller's callback asks to stop.
class HLRCancelException : public HLRError {
public:
    HLRCancelException(std::string const& message, std::string const& file, int line);
};

}  // namespace KyHLR
