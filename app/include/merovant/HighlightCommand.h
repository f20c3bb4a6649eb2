#pragma once
// HighlightCommand: the peer program's request to show parts (by parts-list ids or by instance ids, separated by
// ","): the view's pick tool selects every visible shape of them; a text that names nothing empties the selection.
#include <kyinteraction/KycCommand.h>
#include <kymodel/KymInstance.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

using InstanceRoute = std::vector<boost::intrusive_ptr<Ky::KymInstance>>;

// Every way from `instance` up to the model's root instance through the parent instances of shared assemblies,
// depth first in their list order; each route runs from the instance (first) to the root (last). `route` is what
// lies below `instance` already.
void CollectInstancePaths(Ky::KymInstance* instance, InstanceRoute route, std::vector<InstanceRoute>& out);

class HighlightCommand : public Ky::KycUninterruptCommand {
public:
    HighlightCommand(std::wstring idText, bool byInstanceId);

    std::wstring m_idText;
    // True for instance ids (message 12350), false for parts-list ids (12349).
    bool m_byInstanceId;

protected:
    void OnCommand() override;
};
