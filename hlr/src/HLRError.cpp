#include "kyhlr/HLRError.h"

namespace KyHLR {

// The file and line only say where the error comes from; the message already names the operation.
HLRError::HLRError(std::string const& message, std::string const&, int) : m_message(message) {}

HLRError::~HLRError() = default;

char const* HLRError::what() const noexcept { return m_message.c_str(); }

HLRCancelException::HLRCancelException(std::string const& message, std::string const& file, int line)
    : HLRError(message, file, line)
{
}

}  // namespace KyHLR
