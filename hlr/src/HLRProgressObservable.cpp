#include "kyhlr/HLRProgressObservable.h"

#include <algorithm>

#include "kyhlr/HLRError.h"

namespace KyHLR {

std::map<std::string, HLRProgressObservableProc*>& progressSessionRegistry()
{
    static std::map<std::string, HLRProgressObservableProc*> registry;
    return registry;
}

std::deque<HLRProgressObservableProc*>& progressSessionStack()
{
    static std::deque<HLRProgressObservableProc*> stack;
    return stack;
}

HLRProgressObservableProc*& currentProgressSession()
{
    static HLRProgressObservableProc* current = nullptr;
    return current;
}

HLRProgressObservableProc::HLRProgressObservableProc(std::string const& name, HLRProgressCallback callback,
                                                     HLRProgressObservableProc* parent, double weight)
    : m_name(name), m_callback(callback), m_pParent(parent), m_dWeight(weight)
{
}

HLRProgressObservableProc::~HLRProgressObservableProc() = default;

double HLRProgressObservableProc::absoluteWeight()
{
    if (m_bInSession) return m_dAbsoluteWeight;
    m_dAbsoluteWeight = m_pParent ? m_dWeight * m_pParent->absoluteWeight() : 1.0;
    return m_dAbsoluteWeight;
}

double HLRProgressObservableProc::offset()
{
    if (m_bInSession) return m_dOffset;
    if (!m_pParent) {
        m_dOffset = 0.0;
        return m_dOffset;
    }
    double running = m_pParent->offset();
    for (HLRProgressObservableProc* sibling : m_pParent->m_children) {
        if (sibling == this) break;
        double const weight = sibling->absoluteWeight();
        running = sibling->offset() + weight;
    }
    m_dOffset = running;
    return m_dOffset;
}

void HLRProgressObservableProc::startSession(int total)
{
    m_total = total;
    if (m_pParent && !m_pParent->m_bInSession)
        throw HLRError("HLRProgressObservableProc::startSession(): Parent not in session.", "HLRProgressObservableProc",
                       46);
    m_dOffset = offset();
    if (!m_bInSession) m_dAbsoluteWeight = absoluteWeight();
    m_bInSession = true;
    m_count = 0;
}

void HLRProgressObservableProc::updateObserver()
{
    ++m_count;
    // A session of no steps is done as soon as it reports: the end of its range, without dividing 0 by 0.
    double const share = m_total > 0 ? static_cast<double>(m_count) * m_dAbsoluteWeight / static_cast<double>(m_total)
                                     : m_dAbsoluteWeight;
    double const percent = (share + m_dOffset) * 100.0;
    if (m_callback && m_callback(static_cast<long>(percent), 100) == 0)
        throw HLRCancelException("HLRProgressObservableProc::updateObserver(): " + m_name + " is canceled.",
                                 "HLRProgressObservableProc", 115);
}

void HLRProgressObservableProc::endSession()
{
    m_count = m_total - 1;
    updateObserver();
    m_bInSession = false;
}

HLRProgressObservable::~HLRProgressObservable()
{
    auto& registry = progressSessionRegistry();
    auto& stack = progressSessionStack();
    for (HLRProgressObservableProc* record : m_sessions) {
        registry.erase(record->name());
        // A cancelled run may have left the record open on the stack: it must not outlive its owner there.
        stack.erase(std::remove(stack.begin(), stack.end(), record), stack.end());
        if (currentProgressSession() == record) currentProgressSession() = stack.empty() ? nullptr : stack.back();
    }
    for (HLRProgressObservableProc* record : m_sessions) delete record;
}

HLRProgressObservableProc* HLRProgressObservable::newSession(std::string const& name, HLRProgressObservableProc* parent,
                                                             double weight)
{
    auto* record = new HLRProgressObservableProc(name, m_callback, parent, weight);
    m_sessions.push_back(record);
    progressSessionRegistry().emplace(name, record);
    if (parent) parent->m_children.push_back(record);
    return record;
}

void startProgressSession(std::string const& name, int total)
{
    auto& registry = progressSessionRegistry();
    auto const found = registry.find(name);
    if (found == registry.end()) {
        currentProgressSession() = nullptr;
        return;
    }
    currentProgressSession() = found->second;
    progressSessionStack().push_back(found->second);
    found->second->startSession(total);
}

void stepProgressSession(std::string const&)
{
    if (HLRProgressObservableProc* current = currentProgressSession()) current->updateObserver();
}

namespace {

void popProgressSession()
{
    auto& stack = progressSessionStack();
    if (!stack.empty()) stack.pop_back();
    currentProgressSession() = stack.empty() ? nullptr : stack.back();
}

}  // namespace

void endProgressSession(std::string const&)
{
    HLRProgressObservableProc* current = currentProgressSession();
    if (!current) return;
    current->endSession();
    popProgressSession();
}

HLRProgressSession::HLRProgressSession(std::string const& name, int total)
    : m_name(name), m_depth(progressSessionStack().size())
{
    startProgressSession(name, total);
    m_record = currentProgressSession();
}

HLRProgressSession::~HLRProgressSession()
{
    if (m_bEnded || !m_record) return;
    // Unwinding: close this session and everything opened inside it, without reporting.
    auto& stack = progressSessionStack();
    while (stack.size() > m_depth) {
        stack.back()->abandonSession();
        stack.pop_back();
    }
    currentProgressSession() = stack.empty() ? nullptr : stack.back();
}

void HLRProgressSession::end()
{
    endProgressSession(m_name);
    m_bEnded = true;
}

}  // namespace KyHLR
