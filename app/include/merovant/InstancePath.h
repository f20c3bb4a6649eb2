#pragma once
// The one composition of an instance path's transforms. openNURBS transforms act on column vectors, so the outermost
// instance's factor stands on the left and the innermost transform acts first.
#include <kymodel/KymInstance.h>

#include <boost/intrusive_ptr.hpp>

#include <vector>

// T(outermost) * ... * T(innermost); instances without a transform count as the identity, null entries are skipped.
ON_Xform ComposeInstancePath(const std::vector<boost::intrusive_ptr<Ky::KymInstance>>& outermostFirst);
// The same with `innermost` (for example the instance that holds the body) appended at the inner end.
ON_Xform ComposeInstancePath(const std::vector<boost::intrusive_ptr<Ky::KymInstance>>& outermostFirst,
                             const Ky::KymInstance* innermost);
