#pragma once
// The OpenGL rendering context of one 3D view or one off-screen bitmap: its frames under a lock, its cached GL
// state, lights and materials, matrices and conversions, and the drawing of meshes, line sets, point sets and
// polylines.
#include <afxwin.h>

#include <opennurbs.h>

#include <atomic>

#include <array>
#include <boost/optional.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "KyaMeshPrimitive.h"
#include "kyfoundation/Vector.h"

namespace ATL {
class CImage;
}
namespace boost {
template <typename T, std::size_t NumDims, typename Allocator>
class multi_array;
}

namespace Ky {

class KyvView;
class KyvFontManager;
class KyvPointSetGridShader;
class KyvVboManager;
class KyvVboHolder;
class KyvGLSLManager;
class KyuLimitPlane;

// The smallest power of two not below n (1 for n <= 1); n above 0x3FFFFFFF is refused.
int CalcMinPow2(int n);

class KyvRenderingContext {
public:
    // The enable states the context manages, the depth range, the listed 2D texture parameters and the bound
    // 2D texture, as last read from or written to GL.
    struct CachedGLStatus {
        bool depthTest = false;
        bool lighting = false;
        bool blending = false;
        bool colorMaterial = false;
        bool texture2D = false;
        bool alphaTest = false;
        double depthRange[2] = {0.0, 1.0};
        std::vector<std::pair<unsigned int, int>> textureParameters;
        int boundTexture2D = 0;
    };

    // The view frustum in world space and the GL matrices it was built from.
    struct CullInfo {
        ON_3dPoint corners[8];
        ON_Plane planes[6];
        double modelView[16] = {};
        double projection[16] = {};
    };
    enum CullState { CULL_VISIBLE = 0, CULL_CULLED = 1 };

    // An off-screen frame buffer and its attachments. Sample code: 2 to 127 multisample (with a single-sample
    // resolve target), 0 or 1 single sample, 255 depth texture only, 254 RGBA float, 253 R8, 252 R float colour.
    struct FBO {
        unsigned char sampleCode = 0;
        bool texture = false;
        int width = 0;
        int height = 0;
        unsigned int color = 0;
        unsigned int depth = 0;
        unsigned int frameBuffer = 0;
        unsigned int resolveColor = 0;
        unsigned int resolveDepth = 0;
        unsigned int resolveFrameBuffer = 0;
    };
    using ColorArray = boost::multi_array<ON_Color, 2, std::allocator<ON_Color>>;

    KyvRenderingContext(bool bitmapMode, int samples, KyvView* view);
    virtual ~KyvRenderingContext();
    KyvRenderingContext(const KyvRenderingContext&) = delete;
    KyvRenderingContext& operator=(const KyvRenderingContext&) = delete;

    virtual void SetupDefaultLight();
    virtual void SetupDefaultMaterial();

    // Frames.
    bool BeginDraw(CDC* dc, bool keepState);
    bool EndDraw(CDC* dc, bool swap);
    bool IsDrawing() const;
    bool Initialize(CDC* dc);
    bool Terminate(CDC* dc);
    void ShareResource(KyvRenderingContext* other);
    bool InitGLStatus();
    void ResetFontMan();
    // Frame buffers and textures; they need the context current.
    void CreateFBO(int width, int height, char sampleCode, bool texture, FBO& fbo);
    void DeleteFBO(const FBO& fbo);
    unsigned int CreateTexture(unsigned int internalFormat, unsigned int pixelFormat, std::size_t width,
                               std::size_t height, const void* pixels);
    // Width is the first extent, height the second; the colours in memory order.
    unsigned int CreateTexture(const ColorArray& colors, bool ignoreAlpha);
    // Upright in GL's bottom-left origin: the image's bottom row is the texture's first.
    unsigned int CreateTexture(const ATL::CImage& image, bool ignoreAlpha);
    bool DeleteTexture(unsigned int name);
    // A texture to delete at the next full frame start.
    void SetUnusedTexture(unsigned int texture);
    std::size_t GetUnusedTextureCount() const { return m_unusedTextures.size(); }

    static bool CanUseGLEW();
    static bool IsAvailableGLVersion();
    static bool IsExtensionSupported(const char* extension);
    static bool CheckError();

    KyvVboManager* GetVboMan() const { return m_vboManager.get(); }
    KyvGLSLManager* GetGlslMan() const { return m_glslManager.get(); }
    KyvPointSetGridShader* GetPointSetGridShader() const { return m_pointSetGridShader.get(); }
    KyvView* GetView() const { return m_view; }
    bool IsBitMapMode() const { return m_bitmapMode; }
    int GetScreenFontHeight() const { return m_screenFontHeight; }
    void SetScreenFontHeight(int height) { m_screenFontHeight = height; }
    const std::array<float, 2>& GetDefaultPolygonOffset() const { return m_defaultPolygonOffset; }
    void SetDefaultPolygonOffset(const std::array<float, 2>& offset) { m_defaultPolygonOffset = offset; }
    void SetDefaultLightDirInScreen(const ON_3dVector& direction) { m_defaultLightDir = direction; }
    HGLRC GetGLRC() const { return m_hglrc; }

    // Cached switches.
    void EnableDepthTest() const;
    void DisableDepthTest() const;
    void EnableLighting() const;
    void DisableLighting() const;
    void EnableBlending() const;
    void DisableBlending() const;
    void EnableColorMaterial() const;
    void DisableColorMaterial() const;
    void EnableTexture2D() const;
    void DisableTexture2D() const;
    void EnableAlphaTest() const;
    void DisableAlphaTest() const;
    void BindTexture2D(unsigned int name) const;
    void SetDepthRange(double nearValue, double farValue) const;
    bool IsEnabledDepthTest() const { return m_cachedStatus.depthTest; }
    bool IsEnabledLighting() const { return m_cachedStatus.lighting; }
    void SyncCachedGLStatus(bool force = true);
    const CachedGLStatus& GetCachedGLStatus() const { return m_cachedStatus; }
    // Texture parameters that each status read re-reads.
    void AddCachedTextureParameter(unsigned int parameter);

    void SetTexParameter2D(unsigned int parameter, int value) const;
    void SetTextureEnvMode(int mode) const;
    void SetLineWidth(float width) const;
    void SetPointSize(float size) const;
    void SetColor(const ON_Color& color) const;
    void SetColor(const float* rgba) const;

    void EnableMipmap(bool enable) { m_mipmap = enable; }
    bool IsEnabledMipmap() const { return m_mipmap; }
    void EnableTransparencyTest(bool enable) { m_transparencyTest = enable; }
    void SetTransparencyTestMode(bool transparentOnly) { m_transparencyTestMode = transparentOnly; }
    bool IsSkipDrawing() const { return m_skipDrawing; }

    // Lights: slots of GL_LIGHT0 to GL_LIGHT7 by caller-chosen identifiers (0: the default light).
    bool SetupLight(std::uint64_t id, float ambientRatio, const vector4& color, float diffuseRatio, bool enable);
    bool SetupDirectionalLight(std::uint64_t id, const ON_3dVector& direction, const ON_Color& diffuse,
                               const ON_Color& ambient, const ON_Color& specular, bool enable);
    bool SetupDirectionalLight(std::uint64_t id, const vector3& direction);
    bool SetupPointLight(std::uint64_t id, const vector3& attenuation, const vector3& position, float unused);
    bool SetupSpotLight(std::uint64_t id, const vector3& attenuation, float halfPowerAngle, float cutoffAngle,
                        const vector3& direction, const vector3& position, float unused);
    bool EraseLight(std::uint64_t id);
    bool EraseDefaultLight();

    // Materials.
    void SetupMaterial(float ambientRatio, float shininess, const vector4& color, const vector4& emission,
                       const vector4& specular, unsigned int face);
    void SetupMaterial(double shininess, double transparency, const ON_Color& ambient, const ON_Color& diffuse,
                       const ON_Color& emission, const ON_Color& specular, unsigned int face);
    void SetupMaterial(const ON_Material* material, unsigned int face);
    void SetMaterialAmbient(const float* rgba, unsigned int face) const;
    void SetMaterialDiffuse(const float* rgba, unsigned int face) const;
    void SetMaterialEmission(const float* rgba, unsigned int face) const;
    void SetMaterialSpecular(const float* rgba, unsigned int face) const;
    void SetMaterialShininess(float shininess, unsigned int face) const;

    // Clip planes, last in first out.
    int AddClipPlane(const double equation[4]);
    void RemoveClipPlane(int plane);
    int GetClipPlaneCount() const { return static_cast<int>(m_clipPlaneCount); }

    // Matrices and conversions.
    bool SetupMatrix(const ON_Xform& modelView, const ON_Xform& projection, const CRect& viewport, const CRect* pick);
    void SetModelViewMatrix(const ON_Xform& modelView);
    const ON_Xform& GetModelViewMatrix() const { return m_modelView; }
    const ON_Xform& GetProjectionMatrix() const { return m_projection; }
    const CRect& GetViewport() const { return m_viewport; }
    void GetGLMatrix(ON_Xform& matrix) const;
    void SyncCachedGLMatrix(bool force = true);
    void CalcWorldToScreen(const std::vector<ON_3dPoint>& in, std::vector<ON_3dPoint>& out) const;
    void CalcWorldToScreen(const std::vector<ON_3dPoint>& in, std::vector<CPoint>& out) const;
    void CalcWorldToScreen(const std::vector<ON_3dPoint>& in, std::vector<ON_2dPoint>& out) const;
    void CalcScreenToWorld(const std::vector<CPoint>& in, std::vector<ON_3dPoint>& out) const;
    void CalcScreenToWorld(const std::vector<CPoint>& in, std::vector<ON_Line>& out) const;
    void CalcScreenToWorld(const std::vector<ON_2dPoint>& in, std::vector<ON_Line>& out) const;
    void CalcWorldToViewVolume(const std::vector<ON_3dPoint>& in, std::vector<ON_3dPoint>& out) const;
    void CalcViewVolumeToWorld(const std::vector<ON_3dPoint>& in, std::vector<ON_3dPoint>& out) const;
    void CalcWorldToClippingCoordinate(const std::vector<ON_3dPoint>& in, std::vector<ON_4dPoint>& out) const;
    // The corners of the box's overlap with the view volume, in world and in normalized device coordinates.
    void CalcRenderBorderPoints(const ON_BoundingBox& box, std::vector<ON_3dPoint>* modelPoints,
                                std::vector<ON_3dPoint>* viewPoints) const;
    CullState CullObject(const ON_BoundingBox& box);
    const CullInfo& GetCullInfo() const { return m_cullInfo; }
    // Frustum builds since construction (a rebuild happens only when the GL matrices change).
    std::uint64_t GetCullInfoBuildCount() const { return m_cullInfoBuilds; }
    bool IsOcclusionCulled(const KyaMeshPrimitive& mesh, bool query);

    vector4 GetPixelColor(const CPoint& point) const;
    void GetPixelColors(const CRect& rect, std::vector<vector4>& colors) const;
    void GetPixelColors(const CRect& rect, std::vector<ON_Color>& colors) const;
    float GetPixelDepth(const CPoint& point) const;
    void GetPixelDepths(const CRect& rect, std::vector<float>& depths) const;

    // Screen mode: window pixels with y downwards over the rectangle (the viewport when null), while the result
    // is held. The screen operations below use the pick rectangle instead during a pick pass.
    std::shared_ptr<void> SwitchScreenMode(const CRect* rect);
    void DrawScreenLines(const std::vector<std::pair<CPoint, CPoint>>& segments, const std::vector<vector4>& colors,
                         const CRect* rect);
    // Nothing unless every point has its colour.
    void DrawScreenPoints(const std::vector<CPoint>& points, const std::vector<vector4>& colors);
    void DrawScreenCrossPoint(const CPoint& centre, int size, const std::vector<vector4>& colors);
    void DrawScreenRect(const CRect& rect);
    void FillScreenRect(const CRect& rect, const vector4& color);
    void FillScreenRect(const ON_2dPoint* corners, const vector4& color);
    // During a pick pass (flag false) a text is a filled box of its size.
    void DrawScreenText(const wchar_t* text, int x, int y, const float* color, bool flag, CRect* bounds);
    void DrawScreenTextInRect(const wchar_t* text, const CRect& rect, const float* color, unsigned long format,
                              bool flag, CRect* bounds);
    void DrawScreenTexture(const ON_2dPoint* corners, const vector4& color, unsigned int texture,
                           const std::pair<ON_2dPoint, ON_2dPoint>* range, const CRect* rect);
    void DrawScreenTexture(const CRect& rect, const vector4& color, unsigned int texture,
                           const std::pair<ON_2dPoint, ON_2dPoint>* range, const CRect* area);
    // Colours of the top-left, top-right, bottom-left and bottom-right corners; drawn also while skipping.
    void DrawBackGroundColor(const std::array<vector4, 4>& colors);
    void DrawLine(const ON_3dPoint& a, const ON_3dPoint& b) const;
    void DrawPoint(const ON_3dPoint& p) const;
    void DrawPlane(const KyuLimitPlane& plane) const;
    void DrawPlaneBorder(const KyuLimitPlane& plane) const;

    // Tile grids over a limited plane: cx columns along its x axis, cy rows along its y axis. A listed tile off
    // the grid is refused ("invalid tile").
    void DrawTile(const KyuLimitPlane& plane, const CSize& tiles, boost::optional<const std::vector<CPoint>&> list,
                  boost::optional<KyvVboHolder&> vertexVbo, boost::optional<KyvVboHolder&> indexVbo) const;
    void DrawTileBorder(const KyuLimitPlane& plane, const CSize& tiles, const std::vector<CPoint>& list,
                        boost::optional<KyvVboHolder&> vertexVbo, boost::optional<KyvVboHolder&> indexVbo) const;

    // Primitive drawing.
    void DrawMesh(const KyaMeshPrimitive* mesh, boost::optional<const std::vector<unsigned int>&> triangles,
                  boost::optional<KyvVboHolder&> vertexVbo, boost::optional<KyvVboHolder&> indexVbo,
                  const boost::optional<std::pair<unsigned int, unsigned int>>& range) const;
    void DrawLineSet(const std::vector<ON_Line>& lines, const std::vector<std::array<ON_Color, 2>>& colors,
                     boost::optional<const std::vector<unsigned int>&> subset, boost::optional<KyvVboHolder&> vertexVbo,
                     boost::optional<KyvVboHolder&> indexVbo,
                     const boost::optional<std::pair<unsigned int, unsigned int>>& range) const;
    void DrawLineSet(const std::vector<ON_Line>& lines, boost::optional<const std::vector<ON_Color>&> colors,
                     boost::optional<const std::vector<unsigned int>&> subset, boost::optional<KyvVboHolder&> vertexVbo,
                     boost::optional<KyvVboHolder&> indexVbo,
                     const boost::optional<std::pair<unsigned int, unsigned int>>& range) const;
    void DrawPointSet(const std::vector<ON_3dPoint>& points, boost::optional<const std::vector<ON_3dVector>&> normals,
                      boost::optional<const std::vector<ON_Color>&> colors,
                      boost::optional<const std::vector<unsigned int>&> subset,
                      boost::optional<KyvVboHolder&> vertexVbo, boost::optional<KyvVboHolder&> indexVbo,
                      const boost::optional<std::pair<unsigned int, unsigned int>>& range) const;
    void DrawPointSet(const std::vector<ON_3fPoint>& points, boost::optional<const std::vector<ON_3fVector>&> normals,
                      boost::optional<const std::vector<ON_Color>&> colors,
                      boost::optional<const std::vector<unsigned int>&> subset,
                      boost::optional<KyvVboHolder&> vertexVbo, boost::optional<KyvVboHolder&> indexVbo,
                      const boost::optional<std::pair<unsigned int, unsigned int>>& range) const;
    void DrawPolyline(const std::vector<ON_3dPoint>& points, boost::optional<KyvVboHolder&> vbo) const;
    // The curve's refined polyline as a line strip; false for a null curve.
    bool DrawCurve(const ON_Curve* curve, double tolerance, boost::optional<KyvVboHolder&> vbo) const;
    // count iso-curves each way, singular sides left out; holders given are filled once, then redrawn.
    bool DrawIsoSurface(const ON_Surface* surface, double tolerance, int count,
                        boost::optional<std::vector<KyvVboHolder>&> vbos) const;

protected:
    // The manager of the current screen font height, made on first use.
    std::shared_ptr<KyvFontManager> GetCurrentFontMan();
    virtual bool OnSetPixelFormat(HDC dc, bool bitmapMode, int samples);
    virtual bool OnSetPixelFormat_legacy(HDC dc, bool bitmapMode);

    void GetCurrentGLStatus(CachedGLStatus& status) const;
    void GetCurrentGLMatrix(ON_Xform& modelView, ON_Xform& projection, CRect& viewport) const;
    void UpdateCullInfo(CullInfo* info);
    int CreateLightNo(std::uint64_t id);
    int FindLightNo(std::uint64_t id) const;

private:
    std::shared_ptr<void> ScreenModeFor(const CRect* rect);
    // A screen text drawn by `draw(fonts, flag, bounds)`; in a pick pass its box is filled with the pick colour
    // instead.
    template <class Draw>
    void DrawScreenTextWith(const float* color, bool flag, CRect* bounds, Draw draw);
    // The slot of an identifier, made when missing; -1 when every slot is taken.
    int LightSlot(std::uint64_t id);
    void TransparencyTest(const float alphas[4]);
    void ApplyMaterial(const float ambient[4], float shininess, const float diffuse[4], const float emission[4],
                       const float specular[4], unsigned int face);
    // Ends a frame this context opened on this thread: managers told, context released, lock freed.
    bool CloseFrame(HDC dc, bool swap);

    bool m_bitmapMode;
    KyvView* m_view;
    bool m_initialized = false;
    HGLRC m_hglrc = nullptr;
    int m_samples;
    ON_3dVector m_defaultLightDir;
    std::array<std::int32_t, 8> m_lights;
    bool m_transparencyTest = false;
    bool m_transparencyTestMode = false;
    bool m_skipDrawing = false;
    bool m_mipmap = false;
    std::map<int, std::shared_ptr<KyvFontManager>> m_fontManagers;
    mutable CachedGLStatus m_cachedStatus;
    CullInfo m_cullInfo;
    const CRect* m_pickRect = nullptr;
    ON_Xform m_modelView;
    ON_Xform m_projection;
    CRect m_viewport;
    int m_screenFontHeight = 16;
    std::array<float, 2> m_defaultPolygonOffset{1.0f, 1.0f};
    std::vector<unsigned int> m_unusedTextures;
    std::shared_ptr<KyvVboManager> m_vboManager;
    std::shared_ptr<KyvGLSLManager> m_glslManager;
    std::shared_ptr<KyvPointSetGridShader> m_pointSetGridShader;
    std::uint32_t m_clipPlaneCount = 0;
    std::mutex m_frameLock;
    // The thread whose frame holds the lock; no frame when it is the default id.
    std::atomic<std::thread::id> m_frameThread{};
    std::uint64_t m_cullInfoBuilds = 0;
};

}  // namespace Ky
