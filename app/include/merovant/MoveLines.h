#pragma once
// The move lines of the exploded views: two-point polylines in one work body of the model, hung under the work
// instance of the root assembly, which the assembly tree leaves out.
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymPolyline.h>

#include <boost/intrusive_ptr.hpp>

#include <string_view>

class BOMInstance;

// The name of the work instance among the root assembly's children.
inline constexpr std::wstring_view kWorkInstanceName = L"----****work_instance****----";

// The work instance of the model; with `create` a missing root assembly or work instance is made.
boost::intrusive_ptr<Ky::KymInstance> GetWorkInstance(boost::intrusive_ptr<Ky::KymModel> model, bool create);
// The work body (the work instance's child body); with `create` whatever is missing is made.
boost::intrusive_ptr<Ky::KymBody> GetOrCreateChildBody(boost::intrusive_ptr<Ky::KymModel> model, bool create);
// A new move line from points[0] to points[1] as a shape of the work body; null for a null model.
boost::intrusive_ptr<Ky::KymPolyline> CreateMoveLinePolyline(boost::intrusive_ptr<Ky::KymModel> model,
                                                             const ON_3dPoint points[2], bool visible);
// Moves the move lines of every BOMInstance below an assembly instance by `xform`, applied lines or not; nothing for
// a part. A line without two points throws std::out_of_range.
void TransformChildMoveLines(BOMInstance* instance, const ON_Xform& xform);
