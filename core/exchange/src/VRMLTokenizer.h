#pragma once
// The VRML reader's tokens: the whole content decoded as UTF-8. White space and commas separate, "#" starts a
// comment, braces and brackets stand alone, a quoted string is one token with its quotes and its escapes resolved.
// A token is held as its bytes in the content; its wide text is decoded only when asked for, so that numbers,
// which are read straight from their bytes, cost no allocation.
#include <boost/tokenizer.hpp>
#include <cstddef>
#include <deque>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kyexchange/VRMLImporter.h"

namespace Ky::VRMLImporterNS {

// One token's place in the content.
template <class Iterator>
struct vrml_token {
    Iterator begin{};
    Iterator end{};
    // No string and every byte below 0x80: the bytes are the token's characters.
    bool ascii = false;
};

template <class Iterator>
class vrml_separator {
public:
    using Token = vrml_token<Iterator>;

    vrml_separator(wchar_t comment, std::wstring kept, std::wstring dropped, wchar_t quote)
        : m_comment(comment), m_kept_delims(std::move(kept)), m_dropped_delims(std::move(dropped)), m_quote(quote)
    {
        for (unsigned c = 0; c < 128; ++c) {
            const auto w = static_cast<wchar_t>(c);
            m_ascii[c] =
                static_cast<unsigned char>((is_kept_slow(w) ? kKept : 0) | (is_dropped_slow(w) ? kDropped : 0) |
                                           (w == m_comment ? kComment : 0) | (w == m_quote ? kQuote : 0));
        }
    }

    // The reader's values: "#" comments, "{}[]" kept, space, comma, tab, LF, CR dropped, '"' quotes.
    vrml_separator() : vrml_separator(L'#', L"{}[]", L" ,\t\n\r", L'"') {}

    void reset() {}

    bool is_kept(wchar_t c) const { return Class(c) & kKept; }
    bool is_dropped(wchar_t c) const { return Class(c) & kDropped; }
    bool is_delimiter(wchar_t c) const { return Class(c) & kDelimiter; }

    // Reads one token; characters are classified as decoded, so that a byte sequence decoding to a delimiter
    // acts as one.
    bool operator()(Iterator& next, Iterator end, Token& token) const
    {
        while (next != end) {
            const Iterator start = next;
            const bool asciiLead = static_cast<unsigned char>(*start) < 0x80;
            const wchar_t c = Decode(next, end);
            const unsigned char kind = Class(c);
            if (kind & kQuote) {
                ReadString(next, end, nullptr);
                token = Token{start, next, false};
                return true;
            }
            if (kind & kComment) {
                while (next != end && *next != '\n') Pass(next, end);
            } else if (kind & kKept) {
                token = Token{start, next, asciiLead};
                return true;
            } else if (kind & kDropped) {
                PassWhile(next, end, kDropped);
            } else {
                token = Token{start, next, asciiLead};
                token.ascii &= PassUntil(next, end, kDelimiter);
                token.end = next;
                return true;
            }
        }
        return false;
    }

    // The token's text: quotes kept and escapes resolved for a string, whole code points.
    void Widen(const Token& token, std::wstring& text) const
    {
        if (token.ascii) {
            text.assign(token.begin, token.end);
            return;
        }
        text.clear();
        Iterator next = token.begin;
        if (next == token.end) return;
        const wchar_t c = Decode(next, token.end);
        if (Class(c) & kQuote) {
            text.assign(1, c);
            ReadString(next, token.end, &text);
            return;
        }
        text.assign(1, c);
        while (next != token.end) text.push_back(Decode(next, token.end));
    }

private:
    enum : unsigned char {
        kKept = 1,
        kDropped = 2,
        kComment = 4,
        kQuote = 8,
        kDelimiter = kKept | kDropped | kComment
    };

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
        if (lead >= 0xC0 && lead <= 0xDF)
            length = 2, value = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, value = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF7)
            length = 4, value = lead & 0x07;
        else if (lead >= 0xF8 && lead <= 0xFB)
            length = 5, value = lead & 0x03;
        else if (lead >= 0xFC && lead <= 0xFD)
            length = 6, value = lead & 0x01;
        else
            return static_cast<wchar_t>(0xFF00u | lead);
        for (int k = 1; k < length && next != end; ++k)
            value = (value << 6) | (static_cast<unsigned char>(*next++) & 0x3F);
        return static_cast<wchar_t>(value & 0x7FFFFFFFu);
    }

    static void Pass(Iterator& next, Iterator end)
    {
        if (static_cast<unsigned char>(*next) < 0x80)
            ++next;
        else
            Decode(next, end);
    }

    // Passes the characters of class `kinds`; the first other one stays unread.
    void PassWhile(Iterator& next, Iterator end, unsigned char kinds) const
    {
        while (next != end) {
            const auto b = static_cast<unsigned char>(*next);
            if (b < 0x80) {
                if (!(m_ascii[b] & kinds)) return;
                ++next;
                continue;
            }
            Iterator look = next;
            if (!(Class(Decode(look, end)) & kinds)) return;
            next = look;
        }
    }

    // Passes characters up to one of class `kinds`, which stays unread; true when every byte passed was ASCII.
    bool PassUntil(Iterator& next, Iterator end, unsigned char kinds) const
    {
        bool ascii = true;
        while (next != end) {
            const auto b = static_cast<unsigned char>(*next);
            if (b < 0x80) {
                if (m_ascii[b] & kinds) return ascii;
                ++next;
                continue;
            }
            Iterator look = next;
            if (Class(Decode(look, end)) & kinds) return ascii;
            next = look;
            ascii = false;
        }
        return ascii;
    }

    // The rest of a string after its opening quote; appended to `text` unless that is null.
    void ReadString(Iterator& next, Iterator end, std::wstring* text) const
    {
        bool escaped = false;
        while (next != end) {
            const wchar_t c = Decode(next, end);
            if (c == L'\\') {
                if (escaped && text) text->push_back(c);
                escaped = !escaped;
                continue;
            }
            if (text) text->push_back(c);
            if (!escaped && c == m_quote) break;
            escaped = false;
        }
    }

    wchar_t m_comment;
    std::wstring m_kept_delims;
    std::wstring m_dropped_delims;
    wchar_t m_quote;
    unsigned char m_ascii[128];
};

class VRMLTokenizer {
public:
    using It = const char*;
    using Separator = vrml_separator<It>;
    using Token = Separator::Token;
    using Tokenizer = boost::tokenizer<Separator, It, Token>;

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
    void Skip()
    {
        if (!m_hasFront) Fill();
        m_hasFront = false;
    }
    // The front token's text, which stays: valid until the next Next or Skip.
    const std::wstring& PeekRef();
    // Whether the front token's text is `word`, decoded only when its bytes are not its characters.
    bool PeekIs(std::wstring_view word)
    {
        if (!m_hasFront) Fill();
        if (!m_front.ascii) return PeekRef() == word;
        const auto size = static_cast<std::size_t>(m_front.end - m_front.begin);
        if (size != word.size()) return false;
        for (std::size_t k = 0; k < size; ++k)
            if (static_cast<wchar_t>(m_front.begin[k]) != word[k]) return false;
        return true;
    }
    // The front token's bytes when they are its characters (no string, nothing beyond ASCII).
    bool PeekAscii(std::string_view& bytes)
    {
        if (!m_hasFront) Fill();
        if (!m_front.ascii) return false;
        bytes = std::string_view(m_front.begin, static_cast<std::size_t>(m_front.end - m_front.begin));
        return true;
    }
    // Content bytes tokenized so far: always one token ahead of those handed out.
    std::size_t GetReadOffset() const
    {
        return m_tokenizer ? static_cast<std::size_t>(m_current.base() - m_data.data()) : 0;
    }
    std::size_t GetDataSize() const { return m_data.size(); }

private:
    void BuildTokenizer();
    // Moves the iterator's token to the front and reads the following one.
    void Fill();

    Separator m_separator;
    // The look-ahead: one token, filled only when empty, and its text once decoded.
    Token m_front;
    bool m_hasFront = false;
    std::wstring m_frontText;
    bool m_frontTextReady = false;
    std::shared_ptr<Tokenizer> m_tokenizer;
    Tokenizer::iterator m_current;
    std::vector<char> m_data;
};

}  // namespace Ky::VRMLImporterNS
