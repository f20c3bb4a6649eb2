/*
 * Sends formatted text to a string or a C stream with indentation. Print formats the text and
 * passes it to PrintString, which puts in the spaces and hands the result to AppendText. Whether
 * the output stands at the start of a line is remembered between calls, so one line can be built
 * from several of them.
 */
#include "opennurbs_archive.h"

#include <cstdarg>
#include <vector>

ON_TextLog::ON_TextLog() : m_fp(stdout) {}
ON_TextLog::ON_TextLog(FILE* fp) : m_fp(fp) {}
ON_TextLog::ON_TextLog(std::string& text) : m_text(&text) {}
ON_TextLog::~ON_TextLog() = default;

void ON_TextLog::PushIndent()
{
    m_indent += 2;
}
void ON_TextLog::PopIndent()
{
    m_indent = m_indent >= 2 ? m_indent - 2 : 0;
}

void ON_TextLog::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so the first pass works on a copy and the second on the
    // original.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::vector<char> text(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        PrintString(text.data());
    }
    va_end(args);
}

void ON_TextLog::PrintString(const char* text)
{
    if (!text) return;
    // Indentation goes in front of every line.
    std::string out;
    for (const char* p = text; *p; ++p) {
        // Empty lines get no spaces: at indent 2, "a\n\nb" becomes "  a\n\n  b".
        if (m_bAtLineStart && *p != '\n') out.append(static_cast<size_t>(m_indent), ' ');
        out.push_back(*p);
        m_bAtLineStart = *p == '\n';
    }
    AppendText(out.c_str());
}

void ON_TextLog::AppendText(const char* text)
{
    if (m_text) {
        m_text->append(text);
    } else if (m_fp) {
        std::fputs(text, m_fp);
    }
}
