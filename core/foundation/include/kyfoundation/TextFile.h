#pragma once
// Text files read whole and split into lines in parallel, and written from lines formatted in
// parallel. The text is bytes: no encoding detection and no conversion.
#include <cstddef>
#include <string>
#include <vector>

namespace Ky {

class KyuTextFileReader {
public:
    KyuTextFileReader() = default;
    KyuTextFileReader(const KyuTextFileReader& other);
    KyuTextFileReader& operator=(const KyuTextFileReader& other);
    virtual ~KyuTextFileReader() = default;

    // Reads and splits the file (a path in the ANSI code page); false on any failure, with no lines.
    // Line feeds end lines; carriage returns become NUL in place.
    bool Read(const std::string& path);

    std::size_t GetLineNum() const { return m_lines.size(); }
    // The index is not checked.
    const char* GetLine(std::size_t i) const { return m_lines[i]; }
    char* GetModifiableLine(std::size_t i) { return const_cast<char*>(m_lines[i]); }

    // Joins every line that ends with c to the next line, dropping c. An empty line ends a chain.
    void ConnectLine(char c);
    // Every byte `from` of the buffer, terminators included, becomes `to`.
    void Replace(char from, char to);

private:
    void Clear();

    std::vector<const char*> m_lines;
    std::vector<char> m_buffer;  // the file's bytes and a NUL; line ends replaced by NUL
};

class KyuTextFileWriter {
public:
    KyuTextFileWriter() = default;
    KyuTextFileWriter(const KyuTextFileWriter&) = default;
    KyuTextFileWriter& operator=(const KyuTextFileWriter&) = default;
    virtual ~KyuTextFileWriter() = default;

    // Writes every line followed by CR LF (a path in the ANSI code page). The file is replaced only
    // when all lines were formatted and written; false on any failure, the old file kept.
    bool Write(const std::string& path);

protected:
    virtual std::size_t OnGetLineNum() const = 0;
    // Called from several threads at once, each on its own lines.
    virtual std::string OnGetLine(std::size_t i) const = 0;

private:
    std::string m_newLine;
};

}  // namespace Ky
