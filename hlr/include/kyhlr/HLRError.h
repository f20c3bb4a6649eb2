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
    // Where it was raised: the source file's name without its folders (or the class name given in its place), and
    // the line; for the message that reports it.
    std::string const& File() const { return m_file; }
    int Line() const { return m_line; }

protected:
    std::string m_message;
    std::string m_file;
    int m_line = 0;
};

// Thrown by the progress machinery when the caller's callback asks to stop.
class HLRCancelException : public HLRError {
public:
    HLRCancelException(std::string const& message, std::string const& file, int line);
};

}  // namespace KyHLR
