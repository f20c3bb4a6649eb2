#pragma once
// The per-shape GL buffers of a model drawer with the change counters they were made from, the creators that make
// them and the screening operator that thins large meshes and point sets.
#include <windows.h>

#include <opennurbs.h>

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvVboManager.h"

namespace Ky {

class KyaMesh;

struct KyvModelDrawer::DisplayCache {
    std::uint64_t shapeChangedCount = 0;
    bool bodyCheck = false;
    std::uint64_t bodyChangedCount = 0;
    GUID bodyUuid{};
    KyvVboHolder geometry;

    DisplayCache() = default;
    DisplayCache(const DisplayCache&) = default;
    DisplayCache& operator=(const DisplayCache&) = default;
    virtual ~DisplayCache() = default;
    virtual void SetData(const KymShape* shape);

protected:
    virtual bool IsValid(const KymShape* shape) const;

public:
    virtual bool IsValid(const KymShape* shape, const KyvModelDrawer* drawer) const;
    // Called while the context is current, before the cache is dropped.
    virtual void OnDestory(KyvRenderingContext* rc);
};

// The common part of mesh and point-set caches: chunks of about 2^30 bytes, normal lines, the screened subset.
struct KyvModelDrawer::NormalScreeningDisplayCache : DisplayCache {
    double normalLength = 0.0;
    std::vector<unsigned int> chunkEnds;
    std::vector<KyvVboHolder> chunkHolders;
    std::vector<KyvVboHolder> normalLineHolders;
    std::vector<unsigned int> screenedIndexes;
    std::vector<KyvVboHolder> screenedHolders;
    std::uint64_t screeningGeneration = 0;

    explicit NormalScreeningDisplayCache(const KyvModelDrawer* drawer);

    // The end of every chunk but the last, for count items of the given size: one more chunk for every full
    // 2^30 bytes.
    static std::vector<unsigned int> CalcChunkEnds(std::uint64_t bytesPerItem, std::uint64_t count);
    void SetChunks(std::uint64_t bytesPerItem, std::uint64_t count);
    // The items of chunk i, first to one past the last; total is the number of items.
    std::pair<unsigned int, unsigned int> ChunkRange(std::size_t i, unsigned int total) const;
    // No range for a single chunk.
    boost::optional<std::pair<unsigned int, unsigned int>> DrawRange(std::size_t i, unsigned int total) const;

    // Kind 0 triangles, 1 points; false when the caller must draw everything.
    bool DrawScreened(KyvModelDrawer* drawer, unsigned kind, unsigned count);
    void UpdateScreenedIndexes(KyvModelDrawer* drawer, unsigned kind, unsigned count);
    void UpdateNormalLength(KyvModelDrawer* drawer);
};

struct KyvModelDrawer::MeshDisplayCache : NormalScreeningDisplayCache {
    std::vector<KyvVboHolder> edgeIndexHolders;
    std::uint32_t primitiveChangedCount = 0;

    MeshDisplayCache(const KyvModelDrawer* drawer, const KyaMeshPrimitive* primitive, const KymShape* shape);
    // Bytes of one corner record: position, normal, colour and texture coordinate as the primitive has them.
    static std::uint64_t BytesPerCorner(const KyaMeshPrimitive& primitive);

    using DisplayCache::IsValid;
    // A mesh shape's buffers follow its primitive alone: its colour or name may change.
    bool IsValid(const KymShape* shape, const KyvModelDrawer* drawer) const override;
};

struct KyvModelDrawer::PointSetDisplayCache : NormalScreeningDisplayCache {
    static constexpr std::uint64_t kBytesPerPoint = 28;

    // The point set's normals, drawn lit; null while its normal vectors are shown.
    const std::vector<ON_3fVector>* normals = nullptr;
    boost::optional<std::vector<ON_Color>&> individualColors;
    std::vector<ON_Color> colors;
    ON_Color commonColor;
    std::uint64_t segmentTableCount = 0;

    PointSetDisplayCache(const KyvModelDrawer* drawer, const KymPointSet* pointSet);
    PointSetDisplayCache(const PointSetDisplayCache& other);
    PointSetDisplayCache& operator=(const PointSetDisplayCache& other);

    using DisplayCache::IsValid;
    bool IsValid(const KymShape* shape, const KyvModelDrawer* drawer) const override;
};

struct KyvModelDrawer::SurfaceDisplayCache : DisplayCache {
    std::vector<KyvVboHolder> curves;
};

class KyvModelDrawer::DisplayCacheCreator {
public:
    virtual ~DisplayCacheCreator() = default;
    virtual std::unique_ptr<DisplayCache> Create(const KymShape* shape);
};

class KyvModelDrawer::MeshDisplayCacheCreator : public DisplayCacheCreator {
public:
    MeshDisplayCacheCreator(const KyvModelDrawer* drawer, const KyaMeshPrimitive* primitive)
        : m_drawer(drawer), m_primitive(primitive)
    {
    }
    std::unique_ptr<DisplayCache> Create(const KymShape* shape) override;

private:
    const KyvModelDrawer* m_drawer;
    const KyaMeshPrimitive* m_primitive;
};

class KyvModelDrawer::PointSetDisplayCacheCreator : public DisplayCacheCreator {
public:
    explicit PointSetDisplayCacheCreator(const KyvModelDrawer* drawer) : m_drawer(drawer) {}
    std::unique_ptr<DisplayCache> Create(const KymShape* shape) override;

private:
    const KyvModelDrawer* m_drawer;
};

class KyvModelDrawer::SurfaceDisplayCacheCreator : public DisplayCacheCreator {
public:
    std::unique_ptr<DisplayCache> Create(const KymShape* shape) override;
};

// How many items to draw while screening; the framework has none: an application derives one.
class KyvModelDrawer::ScreeningOperator {
public:
    virtual ~ScreeningOperator() = default;
    // kind 0 triangles of a mesh, 1 points of a point set; portion: the items are those of a selection portion.
    virtual unsigned GetScreenedCount(unsigned kind, bool portion, unsigned total) const = 0;
    // Appends about count of total items, evenly spread from item 0; a triangle k as 3k, 3k + 1, 3k + 2.
    void GetScreenedIndexes(bool triangles, unsigned total, unsigned count, std::vector<unsigned>& out) const;
};

// Records whether back faces were culled and restores it; when active culls back faces meanwhile. Direct GL.
class CullBackScope {
public:
    explicit CullBackScope(bool active);
    ~CullBackScope();
    CullBackScope(const CullBackScope&) = delete;
    CullBackScope& operator=(const CullBackScope&) = delete;

private:
    bool m_active;
    bool m_enabled = false;
    int m_mode = 0;
};

}  // namespace Ky
