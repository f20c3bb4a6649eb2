#include "ErrnoMapping.h"

#include <sys/stat.h>

#include <cerrno>

#include "kywin32/WinError.h"

namespace kywin32::detail {

DWORD ErrorFromErrno(int error, const std::string& path)
{
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT: {
            if (path.empty()) return ERROR_FILE_NOT_FOUND;
            const auto slash = path.find_last_of('/');
            if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
            struct stat st {};
            const std::string parent = path.substr(0, slash);
            return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                           : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EBUSY:
            return ERROR_BUSY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EPIPE:
            return ERROR_BROKEN_PIPE;
        case ETIMEDOUT:
            return ERROR_TIMEOUT;
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

BOOL FailFromErrno(const std::string& path)
{
    SetLastError(ErrorFromErrno(errno, path));
    return FALSE;
}

}  // namespace kywin32::detail
