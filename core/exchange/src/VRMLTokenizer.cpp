#include "VRMLTokenizer.h"

namespace Ky::VRMLImporterNS {

VRMLTokenizer::VRMLTokenizer() = default;

void VRMLTokenizer::SetData(std::istream& in)
{
    in.unsetf(std::ios::skipws);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    m_data.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.read(m_data.data(), static_cast<std::streamsize>(m_data.size()));
    m_data.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    BuildTokenizer();
}

void VRMLTokenizer::SetData(const std::deque<char>& data)
{
    m_data.assign(data.begin(), data.end());
    BuildTokenizer();
}

void VRMLTokenizer::SetData(std::vector<char>&& data)
{
    m_data = std::move(data);
    BuildTokenizer();
}

void VRMLTokenizer::BuildTokenizer()
{
    m_lookahead.clear();
    m_tokenizer = std::make_shared<Tokenizer>(m_data.cbegin(), m_data.cend(), Separator());
    m_current = m_tokenizer->begin();
}

void VRMLTokenizer::Fill()
{
    if (!m_tokenizer || m_current == m_tokenizer->end()) throw reach_eof();
    // The iterator's token moves into the queue and the iterator reads the next one into a recycled buffer, so
    // that tokens consumed by Skip cost no allocation.
    auto& held = const_cast<std::wstring&>(*m_current);
    m_lookahead.emplace_back();
    m_lookahead.back().swap(held);
    held.swap(m_recycled);
    ++m_current;
}

bool VRMLTokenizer::HasMore()
{
    if (!m_lookahead.empty()) return true;
    try {
        Fill();
    } catch (const reach_eof&) {
        return false;
    }
    return true;
}

const std::wstring& VRMLTokenizer::PeekRef()
{
    if (m_lookahead.empty()) Fill();
    return m_lookahead.front();
}

std::wstring VRMLTokenizer::Peek()
{
    return PeekRef();
}

std::wstring VRMLTokenizer::Next()
{
    if (m_lookahead.empty()) Fill();
    std::wstring token = std::move(m_lookahead.front());
    m_lookahead.pop_front();
    return token;
}

void VRMLTokenizer::Skip()
{
    if (m_lookahead.empty()) Fill();
    m_recycled.swap(m_lookahead.front());
    m_lookahead.pop_front();
}

std::size_t VRMLTokenizer::GetReadOffset() const
{
    if (!m_tokenizer) return 0;
    return static_cast<std::size_t>(m_current.base() - m_data.cbegin());
}

}  // namespace Ky::VRMLImporterNS
