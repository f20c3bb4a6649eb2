/*
 * Holds the text and step counts of a running job. A mutex guards the status text, and its ID goes
 * up by one on every set, equal text included. OnProgress stores both counts, then returns false
 * once a stop is requested.
 */
#include "kyui/ProgressStatus.h"

namespace KyUI {

void ProgressStatusBase::SetStatusText(const std::wstring& text)
{
    std::lock_guard lock(m_mutex);
    m_statusText = text;
    ++m_nStatusTextID;
}

std::wstring ProgressStatusBase::GetStatusText() const
{
    std::lock_guard lock(m_mutex);
    return m_statusText;
}

bool ProgressListenerBase::OnProgress(int current, int total)
{
    // Sign-extended, as the record's steps are 64 bits wide.
    m_status->SetCurStep(static_cast<std::uint64_t>(static_cast<std::int64_t>(current)));
    m_status->SetTotalSteps(static_cast<std::uint64_t>(static_cast<std::int64_t>(total)));
    return !m_status->IsRequestStop();
}

}  // namespace KyUI
