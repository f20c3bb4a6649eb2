#pragma once
// A model drawn by a model drawer into a DIB: a window-format context (bitmap ones make no textures), an
// orthographic view of [-2, 2]^2 with depth [-10, 10], the default light.
#include <boost/optional.hpp>

#include <array>
#include <functional>
#include <memory>

#include "RenderTestSupport.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"

namespace KyRenderTest {

// The centre of window pixel k as a view coordinate.
inline double Centre(int k)
{
    return (k + 0.5) / 16.0 - 2.0;
}

// A screening that keeps every second item.
class KeepHalf : public Ky::KyvModelDrawer::ScreeningOperator {
public:
    unsigned GetScreenedCount(unsigned, bool, unsigned total) const override { return total / 2; }
};

class DrawerTest : public RenderTest {
protected:
    static constexpr int kFrame = 64;
    void SetUp() override;
    void TearDown() override;

    // An instance under the root assembly holding a new body.
    boost::intrusive_ptr<Ky::KymBody> AddBody(const boost::optional<ON_Xform>& transform = boost::none,
                                              boost::intrusive_ptr<Ky::KymInstance>* instance = nullptr);
    boost::intrusive_ptr<Ky::KymInstance> AddInstance(boost::intrusive_ptr<Ky::KymBody> body,
                                                      const boost::optional<ON_Xform>& transform);
    boost::intrusive_ptr<Ky::KymMesh> AddMesh(Ky::KymBody& body, boost::intrusive_ptr<Ky::KyaMesh> primitive);
    // One frame of the model; inFrame runs after Draw, before the frame ends.
    void DrawFrame(const std::function<void()>& inFrame = {});

    // Pixel of model point (x, y) on the plane z = 0 of the view, as 0xRRGGBB.
    std::uint32_t At(double x, double y) const;

    ON_Xform m_modelView{1.0};
    boost::intrusive_ptr<Ky::KymModel> m_model;
    std::shared_ptr<Ky::KyvModelDrawer> m_drawer;
};

// A quad over [-1, 1]^2 at height z, wound counter-clockwise when seen from +z, its normal given per triangle.
boost::intrusive_ptr<Ky::KyaMesh> Quad(double z, bool facingViewer, bool normals = true, double size = 1.0,
                                       double cx = 0.0);
// The fixed-function colour of the current material of `face` under GL_LIGHT0 for a normal in eye space,
// non-local viewer, as 0..255 channels; read from GL state inside the frame.
std::array<int, 3> LitColor(const ON_3dVector& eyeNormal, unsigned int face);
::testing::AssertionResult Near(std::uint32_t rgb, const std::array<int, 3>& expected, int tolerance = 3);

}  // namespace KyRenderTest
