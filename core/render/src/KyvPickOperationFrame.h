#pragma once
// GL objects of a pick operation outlive its passes; releasing them needs the view's context current.
#include <functional>

namespace Ky {

class KyvView;

// Runs `release` with the view's context current: in the open frame, else in a frame opened for it while the
// window exists; dropped when neither (the context goes with its objects then). Never throws.
void RunInViewFrame(KyvView* view, const std::function<void()>& release) noexcept;

}  // namespace Ky
