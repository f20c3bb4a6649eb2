#pragma once
// The VRML reader's tokens: the whole content decoded as UTF-8 into wide-string tokens. White space and commas
// separate, "#" starts a comment, braces and brackets stand alone, a quoted string is one token with its quotes and
// its escapes resolved.
#include <boost/tokenizer.hpp>
#include <cstddef>
#include <deque>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "kyexchange/VRMLImporter.h"

namespace Ky::VRMLImporterNS {

template <class Iterator>
class vrml_separator {
public:
    vrml_separator(wchar_t comment, std::wstring kept, std::wstring dropped, wchar_t quote)
        : m_comment(comment), m_kept_delims(std::move(kept)), m_dropped_delims(std::move(dropped)), m_quote(quote)
    {
        for (unsigned c = 0; c < 128; ++c) {
            const auto w = static_cast<wchar_t>(c);
            m_ascii[c] = static_cast<unsigned char>((is_kept_slow(w) ? kKept : 0) | (is_dropped_slow(w) ? kDropped : 0) |
                                                    (w == m_comment ? kComment : 0) | (w == m_quote ? kQuote : 0));
        }
    }

    // The reader's values: "#" comments, "{}[]" kept, space, comma, tab, LF, CR dropped, '"' quotes.
    vrml_separator() : vrml_separator(L'#', L"{}[]", L" ,\t\n\r", L'"') {}

    void reset() {}

    bool is_kept(wchar_t c) const { return Class(c) & kKept; }
    bool is_dropped(wchar_t c) const { return Class(c) & kDropped; }
    bool is_delimiter(wchar_t c) const { return Class(c) & (kKept | kDropped | kComment); }

    bool operator()(Iterator& next, Iterator end, std::wstring& token) const
    {
        token.clear();
        while (next != end) {
            const wchar_t c = Decode(next, end);
            const unsigned char kind = Class(c);
            if (kind & kQuote) return ReadString(c, next, end, token);
            if (kind & kComment) {
                while (next != end && *next != '\n') Decode(next, end);
            } else if (kind & kKept) {
                token.assign(1, c);
                return true;
            } else if (kind & kDropped) {
                while (next != end) {
                    Iterator look = next;
                    if (!is_dropped(Decode(look, end))) break;
                    next = look;
                }
            } else {
                token.assign(1, c);
                while (next != end) {
                    Iterator look = next;
                    const wchar_t d = Decode(look, end);
                    if (is_delimiter(d)) break;
                    token.push_back(d);
                    next = look;
                }
                return true;
            }
        }
        return false;
    }

private:
    enum : unsigned char { kKept = 1, kDropped = 2, kComment = 4, kQuote = 8 };

    bool is_kept_slow(wchar_t c) const { return m_kept_delims.find(c) != std::wstring::npos; }
    bool is_dropped_slow(wchar_t c) const { return m_dropped_delims.find(c) != std::wstring::npos; }
    unsigned char Class(wchar_t c) const
    {
        if (static_cast<std::make_unsigned_t<wchar_t>>(c) < 128) return m_ascii[c];
        return static_cast<unsigned char>((is_kept_slow(c) ? kKept : 0) | (is_dropped_slow(c) ? kDropped : 0) |
                                          (c == m_comment ? kComment : 0) | (c == m_quote ? kQuote : 0));
    }

    // One UTF-8 sequence as a whole code point; a stray continuation or invalid lead byte is its value
    // sign-extended to 16 bits.
    static wchar_t Decode(Iterator& next, Iterator end)
    {
        const auto lead = static_cast<unsigned char>(*next++);
        if (lead < 0x80) return static_cast<wchar_t>(lead);
        int length = 0;
        unsigned value = 0;
        if (lead >= 0xC0 && lead <= 0xDF) length = 2, value = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, value = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF7) length = 4, value = lead & 0x07;
        else if (lead >= 0xF8 && lead <= 0xFB) length = 5, value = lead & 0x03;
        else if (lead >= 0xFC && lead <= 0xFD) length = 6, value = lead & 0x01;
        else return static_cast<wchar_t>(0xFF00u | lead);
        for (int k = 1; k < length && next != end; ++k) value = (value << 6) | (static_cast<unsigned char>(*next++) & 0x3F);
        return static_cast<wchar_t>(value & 0x7FFFFFFFu);
    }

    bool ReadString(wchar_t quote, Iterator& next, Iterator end, std::wstring& token) const
    {
        token.assign(1, quote);
        bool escaped = false;
        while (next != end) {
            const wchar_t c = Decode(next, end);
            if (c == L'\\') {
                if (escaped) token.push_back(c);
                escaped = !escaped;
                continue;
            }
            token.push_back(c);
            if (!escaped && c == m_quote) break;
            escaped = false;
        }
        return true;
    }

    wchar_t m_comment;
    std::wstring m_kept_delims;
    std::wstring m_dropped_delims;
    wchar_t m_quote;
    unsigned char m_ascii[128];
};

class VRMLTokenizer {
public:
    using It = std::vector<char>::const_iterator;
    using Separator = vrml_separator<It>;
    using Tokenizer = boost::tokenizer<Separator, It, std::wstring>;

    VRMLTokenizer();
    virtual ~VRMLTokenizer() = default;
    VRMLTokenizer(const VRMLTokenizer&) = delete;
    VRMLTokenizer& operator=(const VRMLTokenizer&) = delete;

    void SetData(std::istream& in);
    void SetData(const std::deque<char>& data);
    // Takes the content over (the reader's gzip path, which inflates straight into it).
    void SetData(std::vector<char>&& data);

    bool HasMore();
    std::wstring Peek();
    std::wstring Next();
    void Skip();
    // The front token, which stays: valid until the next Next or Skip.
    const std::wstring& PeekRef();
    std::size_t GetReadOffset() const;
    std::size_t GetDataSize() const { return m_data.size(); }

private:
    void BuildTokenizer();
    void Fill();

    std::deque<std::wstring> m_lookahead;
    std::shared_ptr<Tokenizer> m_tokenizer;
    Tokenizer::iterator m_current;
    std::vector<char> m_data;
    std::wstring m_recycled;
};

}  // namespace Ky::VRMLImporterNS
