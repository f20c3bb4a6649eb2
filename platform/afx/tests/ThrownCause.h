#pragma once
#include "afx.h"

// The cause of the E (CArchiveException or CFileException) that f throws; -1 when it throws none.
template <typename E, typename F>
int ThrownCause(F&& f)
{
    try {
        f();
    } catch (E* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}
