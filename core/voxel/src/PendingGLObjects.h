#pragma once
// GL objects whose context was not current when their owner let them go: queued to that context and deleted by the
// next drawing made in it. Voxel renderers and slice caches outlive frames and may be shared by views of several
// contexts, so a name is never deleted in another context than the one that made it.
#include <span>

#include "kygl/Wgl.h"

namespace Ky::detail {

// Called while `context` is current, before objects are made in it: gives it the tag that tells it from a later
// context with the same handle (whose queue then starts empty).
void NoteGLObjectContext(HGLRC context);

// Queues the names (0 skipped) for deletion in `owner`.
void DeleteGLObjectsLater(HGLRC owner, std::span<const unsigned int> textures,
                          std::span<const unsigned int> buffers = {});

// Deletes what was queued for the current context, if it is still the context they were queued for.
void DeletePendingGLObjects();

}  // namespace Ky::detail
