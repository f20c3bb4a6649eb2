#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace KyHLR {

using HLRProgressCallback = int (*)(long, long);

// One named, weighted progress session; its range within the whole run follows from its parent and earlier siblings.
class HLRProgressObservableProc {
public:
    HLRProgressObservableProc(std::string const& name, HLRProgressCallback callback, HLRProgressObservableProc* parent,
                              double weight);
    HLRProgressObservableProc(HLRProgressObservableProc const&) = delete;
    HLRProgressObservableProc& operator=(HLRProgressObservableProc const&) = delete;
    virtual ~HLRProgressObservableProc();

    void startSession(int total);
    void updateObserver();
    // Ends the session: the callback sees the end of its range.
    void endSession();
    // Closes the session without reporting (an exception is leaving it).
    void abandonSession() { m_bInSession = false; }

    double absoluteWeight();
    double offset();

    std::string const& name() const { return m_name; }
    bool isInSession() const { return m_bInSession; }
    int total() const { return m_total; }
    int count() const { return m_count; }
    HLRProgressObservableProc* parent() const { return m_pParent; }
    std::vector<HLRProgressObservableProc*> const& children() const { return m_children; }

private:
    friend class HLRProgressObservable;

    std::string m_name;
    HLRProgressCallback m_callback;
    HLRProgressObservableProc* m_pParent;
    std::vector<HLRProgressObservableProc*> m_children;
    bool m_bInSession = false;
    double m_dWeight;
    double m_dOffset = 0.0;
    double m_dAbsoluteWeight = -1.0;
    int m_total = -1;
    int m_count = 0;
};

// Base of every class that reports progress; owns the session records it declares.
class HLRProgressObservable {
public:
    HLRProgressObservable() = default;
    HLRProgressObservable(HLRProgressObservable const&) = delete;
    HLRProgressObservable& operator=(HLRProgressObservable const&) = delete;
    virtual ~HLRProgressObservable();
    virtual void setUpProgressObservation(HLRProgressCallback callback) = 0;

    HLRProgressObservableProc* newSession(std::string const& name, HLRProgressObservableProc* parent, double weight);
    std::vector<HLRProgressObservableProc*> const& sessions() const { return m_sessions; }

protected:
    HLRProgressCallback m_callback = nullptr;
    std::vector<HLRProgressObservableProc*> m_sessions;
};

void startProgressSession(std::string const& name, int total);
void stepProgressSession(std::string const& name);
void endProgressSession(std::string const& name);

// The process-wide session state (one hidden-line removal runs at a time).
std::map<std::string, HLRProgressObservableProc*>& progressSessionRegistry();
std::deque<HLRProgressObservableProc*>& progressSessionStack();
HLRProgressObservableProc*& currentProgressSession();

// Opens a session by name and, unless end() was reached, takes it off the stack again when an exception leaves the
// scope, so that no record stays behind on the stack after a cancellation.
class HLRProgressSession {
public:
    HLRProgressSession(std::string const& name, int total);
    HLRProgressSession(HLRProgressSession const&) = delete;
    HLRProgressSession& operator=(HLRProgressSession const&) = delete;
    ~HLRProgressSession();
    void step() { stepProgressSession(m_name); }
    void end();

private:
    std::string m_name;
    HLRProgressObservableProc* m_record;
    std::size_t m_depth;
    bool m_bEnded = false;
};

}  // namespace KyHLR
