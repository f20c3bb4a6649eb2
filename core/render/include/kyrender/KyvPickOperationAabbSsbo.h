#pragma once
// Picking of every element in the rectangle, hidden ones too: a geometry shader per primitive kind tests each
// primitive against the pick box, counts hits in an atomic counter and writes primitive ids into a shader storage
// buffer that is read back when the next batch might not fit and at the end of the pass. Needs GL 4.3.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "kyrender/KyvGLSL.h"
#include "kyrender/KyvPickOperation.h"

namespace Ky {

class KyvPickOperationAabbSsbo : public KyvPickOperation {
public:
    KyvPickOperationAabbSsbo() = default;
    KyvPickOperationAabbSsbo(const KyvPickOperationAabbSsbo& other);
    KyvPickOperationAabbSsbo& operator=(const KyvPickOperationAabbSsbo& other);
    ~KyvPickOperationAabbSsbo() override;

    bool IsOnlyFront() const override { return false; }
    bool IsGLSelect() const override { return false; }
    // GL 4.3; needs a current context.
    static bool IsAvailableGLVersion();

protected:
    void OnInitializeShader() override;
    void OnInitializeBuffer() override;
    bool OnRetrieveFromBuffer() override;
    bool OnChangePrimitive() override;
    void OnChangeCurrentPO() override;

    // Index: primitive kind, + 3 with user clipping.
    std::array<KyvGLSLProgramObject, 6> m_programs;
    KyvGLSLProgramObject* m_currentProgram = nullptr;
    // GL buffer names shared by copies; the last one deletes the buffer.
    std::shared_ptr<unsigned int> m_counterBuffer;
    std::shared_ptr<unsigned int> m_storageBuffer;
    std::shared_ptr<unsigned int> m_paramBuffer;
    // The element whose batch was drawn and not yet examined; 0 when none.
    std::uint32_t m_pendingElementId = 0;
    // The first run of m_runEnds continues the last primitive list already read back.
    bool m_continuesList = false;
    std::uint32_t m_uploadedStartCount = 0;
    std::uint32_t m_uploadedPrimitiveIdOffset = 0;
    std::uint32_t m_uploadedPortion = 0;
    // Counter value at the end of each run of ids not yet read back, one run per hit element.
    std::vector<unsigned int> m_runEnds;
    // In ints.
    std::uint32_t m_capacity = 1;

private:
    void PrepairBuffer();
    void RetrieveFromBuffer(bool final);
    // With `count` ids written: reads the runs back unless the next batch fits after them (never when final).
    void FlushRuns(std::uint32_t count, bool final);
    void LeaveCurrentProgram();
};

}  // namespace Ky
