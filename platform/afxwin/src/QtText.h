#pragma once
// Texts between the Win32 side and Qt's.
#include <QString>

#include "afx.h"

namespace KyWin {

inline QString ToQt(LPCWSTR text)
{
    return text ? QString::fromWCharArray(text) : QString();
}
// The whole string, embedded nulls too.
inline QString ToQt(const CString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength());
}
inline CString FromQt(const QString& text)
{
    return CString(text.toStdWString().c_str());
}

}  // namespace KyWin
