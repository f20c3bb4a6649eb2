#pragma once
#include <string>

#include "kyhlr/HLRProgressObservable.h"

namespace KyHLR {

class HLRSequentExecutable {
public:
    virtual void preProcess() {}
    virtual void mainProcess() {}
    virtual void postProcess() {}
    virtual ~HLRSequentExecutable() = default;
    virtual void execute();
};

// A sequential executable that reports its run as one named outermost session.
class HLRProgressObservableExec : public HLRProgressObservable, public HLRSequentExecutable {
public:
    ~HLRProgressObservableExec() override = default;
    void set(std::string const& name, HLRProgressCallback callback);
    void execute() override;
    std::string const& name() const { return m_name; }

protected:
    std::string m_name;
};

class HLRValidityObservable {
public:
    virtual ~HLRValidityObservable() = default;
    virtual void setValid(bool valid) { m_bValid = valid; }
    bool isValid() const { return m_bValid; }

protected:
    bool m_bValid = true;
};

class HLRCompletionObservable {
public:
    virtual ~HLRCompletionObservable() = default;
    bool isCompleted() const { return m_bCompleted; }
    void setCompleted(bool completed) { m_bCompleted = completed; }

protected:
    bool m_bCompleted = false;
};

}  // namespace KyHLR
