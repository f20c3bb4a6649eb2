#pragma once
// Ky::KyxCheckBrepTopologyCommand: checks how the edges of the visible bodies of a view's model are used by their
// trimming edges and shows free, same-direction and multiple edges one kind at a time, highlighted in the view;
// Enter goes on to the next kind, ESC stops.
#include <boost/intrusive_ptr.hpp>

#include <vector>

#include "kyinteraction/KycCommand.h"

namespace Ky {

class KymBody;
class KyvView;

class KyxCheckBrepTopologyCommand : public KycUninterruptCommand {
public:
    explicit KyxCheckBrepTopologyCommand(KyvView* view);
    ~KyxCheckBrepTopologyCommand() override;

protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI*) override {}

private:
    void CheckEdgeMultiplicity(const std::vector<boost::intrusive_ptr<KymBody>>& bodies);

    KyvView* m_pView;
};

}  // namespace Ky
