/*
 * Hands out the tokens of one buffer, one at a time, with a single token of look-ahead. Each
 * SetData fills m_data and then rebuilds the iterator, because tokens are pointers into that
 * buffer. Fill moves the iterator's token to the front and runs only while the front is empty;
 * reach_eof marks the end, which HasMore turns into false.
 */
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
    // A short read keeps the bytes that arrived; a tellg of -1 has already given size 0.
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
    m_hasFront = false;
    m_tokenizer = std::make_shared<Tokenizer>(m_data.data(), m_data.data() + m_data.size(), m_separator);
    m_current = m_tokenizer->begin();
}

void VRMLTokenizer::Fill()
{
    if (!m_tokenizer || m_current.at_end()) throw reach_eof();
    m_front = *m_current;
    m_hasFront = true;
    m_frontTextReady = false;
    ++m_current;
}

bool VRMLTokenizer::HasMore()
{
    if (m_hasFront) return true;
    try {
        Fill();
    } catch (const reach_eof&) {
        return false;
    }
    return true;
}

const std::wstring& VRMLTokenizer::PeekRef()
{
    if (!m_hasFront) Fill();
    if (!m_frontTextReady) {
        m_separator.Widen(m_front, m_frontText);
        m_frontTextReady = true;
    }
    return m_frontText;
}

std::wstring VRMLTokenizer::Peek()
{
    return PeekRef();
}

std::wstring VRMLTokenizer::Next()
{
    PeekRef();
    m_hasFront = false;
    m_frontTextReady = false;
    // The moved-from text is reused as a buffer, since the cleared flag makes PeekRef decode
    // again.
    return std::move(m_frontText);
}

}  // namespace Ky::VRMLImporterNS
