#include "kyhlr/HLRObservables.h"

namespace KyHLR {

void HLRSequentExecutable::execute()
{
    preProcess();
    mainProcess();
    postProcess();
}

void HLRProgressObservableExec::set(std::string const& name, HLRProgressCallback callback)
{
    m_name = name;
    if (callback) setUpProgressObservation(callback);
}

void HLRProgressObservableExec::execute()
{
    HLRProgressSession session(m_name, 1);
    preProcess();
    mainProcess();
    postProcess();
    session.end();
}

}  // namespace KyHLR
