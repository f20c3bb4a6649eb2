#include "kyhlr/HLRError.h"

namespace KyHLR {

// The folders of __FILE__ are the build machine's; the name alone says where.
HLRError::HLRError(std::string const& message, std::string const& file, int line)
    : m_message(message), m_file(file.substr(file.find_last_of("/\\") + 1)), m_line(line)
{
}

HLRError::~HLRError() = default;

char const* HLRError::what() const noexcept
{
    return m_message.c_str();
}

HLRCancelException::HLRCancelException(std::string const& message, std::string const& file, int line)
    : HLRError(message, file, line)
{
}

}  // namespace KyHLR
