#pragma once
// KyUI::CameraData and KyUI::BasicCamera: a saved camera (name, projection, angle, scale, view transform) that
// puts a 3D view back into the state it was taken from.
#include <opennurbs.h>

#include <memory>
#include <string>

namespace Ky {
class KyvView;
}

namespace KyUI {

class CameraData {
public:
    virtual ~CameraData() = default;
    virtual void Apply(Ky::KyvView* view) const = 0;

    std::wstring sName;

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

class BasicCamera : public CameraData {
public:
    BasicCamera() = default;
    BasicCamera(const BasicCamera&) = default;
    BasicCamera& operator=(const BasicCamera&) = default;
    ~BasicCamera() override = default;

    // The projection mode without animation, then the stored transform, scale and angle.
    void Apply(Ky::KyvView* view) const override;

    bool bPerspective = false;
    double dViewAngle = 30.0;
    double dScale = 1.0;
    ON_Xform matrix;

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

// The palette's default camera maker: the view's projection, angle, scale and transform, no name.
std::shared_ptr<CameraData> CreateBasicCamera(const Ky::KyvView* view);

}  // namespace KyUI
