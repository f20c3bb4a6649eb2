#pragma once
// Picking with the fixed-function GL selection mode: the element id on the name stack, the primitive id as a
// second name pushed by the drawer. Works on every GL version.
#include <cstddef>
#include <vector>

#include "kyrender/KyvPickOperation.h"

namespace Ky {

class KyvPickOperationGLSelect : public KyvPickOperation {
public:
    static constexpr std::size_t kInitialSelectBufferSize = 524288;

    explicit KyvPickOperationGLSelect(bool onlyFront);
    KyvPickOperationGLSelect(const KyvPickOperationGLSelect&) = default;
    KyvPickOperationGLSelect& operator=(const KyvPickOperationGLSelect&) = default;
    ~KyvPickOperationGLSelect() override;

    bool IsOnlyFront() const override { return m_onlyFront; }
    bool IsGLSelect() const override { return true; }
    static bool IsAvailableGLVersion() { return true; }

protected:
    void OnInitializeShader() override {}
    void OnInitializeBuffer() override;
    bool OnRetrieveFromBuffer() override;
    bool OnChangePrimitive() override { return PushName(); }
    void OnChangeCurrentPO() override {}

    bool m_onlyFront;
    bool m_namePushed = false;
    // Doubled after every overflow, never shrunk.
    std::vector<unsigned int> m_selectBuffer;

private:
    bool PushName();
    void PopName();
};

}  // namespace Ky
