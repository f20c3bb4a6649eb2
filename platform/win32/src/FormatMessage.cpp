#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "kywin32/StringTable.h"
#include "kywin32/WinError.h"

namespace {

struct SystemMessage {
    DWORD code;
    const wchar_t* english;
    const wchar_t* japanese;
};

constexpr SystemMessage kMessages[] = {
    {ERROR_SUCCESS, L"The operation completed successfully.", L"この操作を正しく終了しました。"},
    {ERROR_FILE_NOT_FOUND, L"The system cannot find the file specified.", L"指定されたファイルが見つかりません。"},
    {ERROR_PATH_NOT_FOUND, L"The system cannot find the path specified.", L"指定されたパスが見つかりません。"},
    {ERROR_ACCESS_DENIED, L"Access is denied.", L"アクセスが拒否されました。"},
    {ERROR_INVALID_HANDLE, L"The handle is invalid.", L"ハンドルが無効です。"},
    {ERROR_NOT_ENOUGH_MEMORY, L"Not enough memory resources are available to process this command.",
     L"このコマンドを実行するのに十分な記憶域がありません。"},
    {ERROR_INVALID_PARAMETER, L"The parameter is incorrect.", L"パラメーターが間違っています。"},
    {ERROR_DISK_FULL, L"There is not enough space on the disk.", L"ディスクに十分な空き領域がありません。"},
    {ERROR_INSUFFICIENT_BUFFER, L"The data area passed to a system call is too small.",
     L"システム コールに渡されるデータ領域が小さすぎます。"},
    {ERROR_INVALID_NAME, L"The filename, directory name, or volume label syntax is incorrect.",
     L"ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。"},
    {ERROR_ALREADY_EXISTS, L"Cannot create a file when that file already exists.",
     L"既に存在するファイルを作成することはできません。"},
    {ERROR_FILE_EXISTS, L"The file exists.", L"ファイルが存在します。"},
    {ERROR_MOD_NOT_FOUND, L"The specified module could not be found.", L"指定されたモジュールが見つかりません。"},
    {ERROR_PROC_NOT_FOUND, L"The specified procedure could not be found.", L"指定されたプロシージャが見つかりません。"},
    {ERROR_DIR_NOT_EMPTY, L"The directory is not empty.", L"ディレクトリが空ではありません。"},
    {ERROR_MORE_DATA, L"More data is available.", L"データがさらにあります。"},
    {ERROR_NO_MORE_ITEMS, L"No more data is available.", L"データはこれ以上ありません。"},
    {ERROR_NO_UNICODE_TRANSLATION, L"No mapping for the Unicode character exists in the target multi-byte code page.",
     L"ターゲットのマルチバイト コード ページにユニコード文字のマッピングが存在しません。"},
};

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size, void*)
{
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const SystemMessage* message = nullptr;
    for (const auto& m : kMessages)
        if (m.code == messageId) message = &m;
    if (!message) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    const LANGID language = languageId ? static_cast<LANGID>(languageId) : GetThreadUILanguage();
    const std::wstring text =
        std::wstring(PRIMARYLANGID(language) == LANG_JAPANESE ? message->japanese : message->english) + L"\r\n";
    const DWORD length = static_cast<DWORD>(text.size());
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        auto* allocated = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
        if (!allocated) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::wmemcpy(allocated, text.c_str(), text.size() + 1);
        std::memcpy(buffer, &allocated, sizeof(allocated));
        return length;
    }
    if (size <= length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return length;
}

HLOCAL LocalFree(HLOCAL memory)
{
    std::free(memory);
    return nullptr;
}
