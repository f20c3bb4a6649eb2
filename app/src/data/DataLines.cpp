/*
 * Converts between the program's wide text and the ANSI lines of its data files. In both
 * directions a pure ASCII line is copied directly, and the code page conversion is called only for
 * the rest.
 */
#include "DataLines.h"

#include <afxmsgbox.h>

#include <algorithm>
#include <stdexcept>

#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"

namespace MerovantData {

namespace {

// Makes each line through the callback when the writer asks for it. The callback is held by
// reference and must outlive this object.
class AnsiLines : public Ky::KyuTextFileWriter {
public:
    AnsiLines(std::size_t count, const std::function<std::wstring(std::size_t)>& line) : m_count(count), m_line(line) {}

protected:
    std::size_t OnGetLineNum() const override { return m_count; }
    std::string OnGetLine(std::size_t i) const override
    {
        const std::wstring line = m_line(i);
        std::string out;
        // ASCII is the same in every code page the program writes: no conversion needed.
        if (std::all_of(line.begin(), line.end(), [](wchar_t c) { return c > 0 && c < 0x80; })) {
            out.assign(line.begin(), line.end());
            return out;
        }
        // A line with a null character inside also comes here, as it fails the c > 0 test.
        if (!Ky::ConvertUnicode2MBS(line, out)) throw std::runtime_error("cannot convert line");
        return out;
    }

private:
    std::size_t m_count;
    const std::function<std::wstring(std::size_t)>& m_line;
};

}  // namespace

bool LineToWide(const char* line, std::wstring& out)
{
    // ASCII is the same in every code page the program reads: no conversion needed.
    std::size_t n = 0;
    while (line[n] && static_cast<unsigned char>(line[n]) < 0x80) ++n;
    // The scan reached the terminator, so the n characters are all ASCII; an empty line gives an
    // empty text. The cast to unsigned char above matters where char is signed: a byte such as
    // 0xE9 would be negative there and pass as ASCII.
    if (!line[n]) {
        out.assign(line, line + n);
        return true;
    }
    return Ky::ConvertMBS2Unicode(line, out);
}

bool WriteAnsiLines(const std::wstring& path, std::size_t count, const std::function<std::wstring(std::size_t)>& line)
{
    std::string narrowPath;
    if (!Ky::ConvertUnicode2MBS(path, narrowPath)) return false;
    return AnsiLines(count, line).Write(narrowPath);
}

void ShowDataMessage(const std::wstring& text)
{
    AfxMessageBox(text.c_str(), MB_OK);
}

}  // namespace MerovantData
