/*
 * Fills volumes and segment arrays with values computed from each voxel's coordinates, then works
 * out the expected slice with plain nested loops. Reference turns a Request into an Outcome, which
 * holds either an error message or the image row by row. Its drawer path takes the quantizer and
 * colour tables from the shared TestDrawer but calls BlendAnswer itself, the same function
 * NamingBlender returns, so a wrong Blend overload in the compared code tends to show up as
 * another colour. The arrays have to be in Fortran order, since Reference computes flat positions
 * with x running fastest.
 */
#pragma once
// The slice of a volume layer by direct indexing, with the pixel rules written out, and the volumes, segments,
// blender and drawer it is checked with: the reference of the axis dispatch and of the creator's images.
#include <kyrender/KyvModelDrawer.h>
#include <kyrender/VoxelElementBlender.h>
#include <kyrender/VoxelPrimitiveQuantizer.h>
#include <kyrender/VoxelTypes.h>

#include <boost/multi_array.hpp>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace KySliceReference {

using namespace Ky;

using Shape = std::array<std::size_t, 3>;

// Gives a voxel channel a value that depends on its place, so a misread position tends to show.
// Voxel (1, 0, 0), channel 0, is 7 as a byte, 4399 as a word and 7/16 - 0.2 = 0.2375 as a float.
// Floats run from -0.2 to 1.175 and so pass both ends of the drawer's quantizer range of 0 to 1.
// The wide integers set bits above the sixteenth, so narrowing them to a word would lose part of
// the value.
template <class T>
T ChannelValue(std::size_t x, std::size_t y, std::size_t z, std::size_t c)
{
    if constexpr (std::is_same_v<T, unsigned char>)
        return static_cast<T>((7 * x + 13 * y + 29 * z + 31 * c) % 256);
    else if constexpr (std::is_same_v<T, unsigned short>)
        return static_cast<T>((4099 * x + 257 * y + 65 * z + 1031 * c + 300) % 65536);
    else if constexpr (std::is_same_v<T, float>)
        return static_cast<float>((7 * x + 13 * y + 29 * z + 5 * c) % 23) / 16.0f - 0.2f;
    else
        return static_cast<T>(((x + 1) * 0x10001ull + y * 0x100000001ull + z * 977) & ~T{0});
}

template <class T, std::size_t N>
std::shared_ptr<boost::multi_array<VoxelElement<T, N>, 3>> MakeVolume(const Shape& s)
{
    // Fortran order puts voxel (x, y, z) at data()[x + y nx + z nx ny], the position Reference
    // computes. With the default C order, z would run fastest.
    auto v = std::make_shared<boost::multi_array<VoxelElement<T, N>, 3>>(boost::extents[s[0]][s[1]][s[2]],
                                                                         boost::fortran_storage_order());
    for (std::size_t z = 0; z < s[2]; ++z)
        for (std::size_t y = 0; y < s[1]; ++y)
            for (std::size_t x = 0; x < s[0]; ++x) {
                // An element with one channel is assigned as a plain value and has no channel
                // subscript.
                if constexpr (N == 1)
                    (*v)[x][y][z] = ChannelValue<T>(x, y, z, 0);
                else
                    for (std::size_t c = 0; c < N; ++c) (*v)[x][y][z][c] = ChannelValue<T>(x, y, z, c);
            }
    return v;
}

// Identifiers 0-9 (bytes) or 295-304 (words): each segment table entry of the test drawer.
template <class S>
std::shared_ptr<boost::multi_array<S, 3>> MakeSegments(const Shape& s)
{
    auto v =
        std::make_shared<boost::multi_array<S, 3>>(boost::extents[s[0]][s[1]][s[2]], boost::fortran_storage_order());
    // Identifiers from 295 don't fit in a byte, so a word segment cut down to 8 bits would be
    // noticed. Voxel (1, 2, 3) gives (1 + 4 + 9) % 10 = 4, thus segment 4 or 299, whose table
    // entries have alphas 140 and 251.
    const std::size_t base = sizeof(S) == 1 ? 0 : 295;
    for (std::size_t z = 0; z < s[2]; ++z)
        for (std::size_t y = 0; y < s[1]; ++y)
            for (std::size_t x = 0; x < s[0]; ++x) (*v)[x][y][z] = static_cast<S>(base + (x + 2 * y + 3 * z) % 10);
    return v;
}

// The answer of the test blender names the overload: the last channel shifted by the channel count.
template <class T, std::size_t N>
T BlendAnswer(const VoxelElement<T, N>& e)
{
    // Integer results wrap at the size of T. For bytes the shifts are 74, 111, 185 and, for 16
    // channels, 592 % 256 = 80, so the four counts in use stay distinct even after wrapping.
    if constexpr (std::is_same_v<T, float>)
        return e[N - 1] + 0.03f * N;
    else
        return static_cast<T>(e[N - 1] + 37 * N);
}

// Answers each Blend overload with BlendAnswer of its own type and channel count. There is no
// one-channel overload here; Reference takes such elements without blending.
class NamingBlender : public VoxelElementBlender {
public:
// Writes the float, word and byte overrides for one channel count. It is undefined again after its
// last use so that it doesn't leak into files that include this header.
#define KY_TEST_BLEND(N)                                                          \
    float Blend(const VoxelElement<float, N>& e) const override                   \
    {                                                                             \
        return BlendAnswer<float, N>(e);                                          \
    }                                                                             \
    unsigned short Blend(const VoxelElement<unsigned short, N>& e) const override \
    {                                                                             \
        return BlendAnswer<unsigned short, N>(e);                                 \
    }                                                                             \
    unsigned char Blend(const VoxelElement<unsigned char, N>& e) const override   \
    {                                                                             \
        return BlendAnswer<unsigned char, N>(e);                                  \
    }
    KY_TEST_BLEND(2)
    KY_TEST_BLEND(3)
    KY_TEST_BLEND(5)
    KY_TEST_BLEND(16)
#undef KY_TEST_BLEND
};

// Segment alphas of every class, the borders included.
constexpr int kSegmentAlphas[10] = {40, 41, 90, 140, 141, 150, 151, 200, 250, 251};

// Sets up a drawer with known tables, a linear quantizer over 0 to 1 and the naming blender.
inline std::shared_ptr<KyvModelDrawer> MakeDrawer()
{
    auto drawer = std::make_shared<KyvModelDrawer>();
    drawer->Initialize();
    // The tables hold 65536 colours each, which is a lot for a stack frame, so they are built on
    // the heap.
    auto volume = std::make_unique<KyvModelDrawer::ColorTable>();
    auto segment = std::make_unique<KyvModelDrawer::ColorTable>();
    // The volume multiplier is odd, which makes the product one-to-one modulo 2^32; that is why no
    // two entries agree. Segment alphas repeat every ten entries, so ten consecutive identifiers
    // meet each alpha once. Entry 41 has red 237, green 195, blue 205 and alpha 41.
    for (unsigned int i = 0; i < 65536; ++i) {
        (*volume)[i] = ON_Color(i * 2654435761u);  // distinct entries
        (*segment)[i] = ON_Color(int((i * 37) % 256), int((i * 11) % 256), int((i * 5) % 256), kSegmentAlphas[i % 10]);
    }
    drawer->SetVolumeColorTable(*volume);
    drawer->SetSegmentColorTable(*segment);
    auto quantizer = std::make_shared<VoxelPrimitiveQuantizerLinear>();
    quantizer->SetRange(ON_Interval(0.0, 1.0), false);
    drawer->SetVoxelQuantizer(quantizer);
    drawer->SetVoxelBlender(std::make_shared<NamingBlender>());
    return drawer;
}

// The drawer is built on the first call and then shared, which spares each comparison the filling
// of two large tables. It is handed out as const because the callers share it.
inline const KyvModelDrawer& TestDrawer()
{
    static const std::shared_ptr<KyvModelDrawer> drawer = MakeDrawer();
    return *drawer;
}

// Selects a layer by axis and index; flip reverses the order of its rows. When drawer is set,
// direct is ignored. The defaults ask for a plain copy of z layer 0.
struct Request {
    int dir = 2;
    int index = 0;
    bool flip = false;
    bool drawer = false;
    bool direct = false;
};

// The image holds rows * pixels entries, row after row. After a refusal it is empty, and the two
// sizes stay 0 unless the refusal came after they were set, as with the gray one.
template <class Out>
struct Outcome {
    std::string error;  // empty on success
    std::size_t pixels = 0;
    std::size_t rows = 0;
    std::vector<Out> image;
};

// The slice by direct indexing, x + y nx + z nx ny, with the pixel rules written out.
template <class T, std::size_t N, class SegArray, class Out>
Outcome<Out> Reference(const Request& q, const boost::multi_array<VoxelElement<T, N>, 3>& volume,
                       const SegArray* segment)
{
    using E = VoxelElement<T, N>;
    Outcome<Out> o;
    const std::size_t nx = volume.shape()[0], ny = volume.shape()[1], nz = volume.shape()[2];
    const Shape n{nx, ny, nz};
    // Captures the outcome by reference, so whatever sizes have been filled in by then are
    // returned with the message.
    auto refuse = [&](const char* m) {
        o.error = m;
        return o;
    };
    constexpr bool copy = std::is_same_v<E, Out>;
    // Integers above 16 bits can't index a table of 65536 colours. Floats are wide too but go
    // through the quantizer first.
    constexpr bool kWide = sizeof(T) > 2 && !std::is_same_v<T, float>;
    // The order of the refusals is part of the reference: a request wrong in two ways reports the
    // first that applies. The axis must also be checked before it is used to look up the extent
    // for the index check.
    if (q.drawer && kWide) return refuse("unsuported conversion");
    if (!q.drawer && !q.direct && !copy) return refuse("unsuported conversion");
    if (q.dir < 0 || q.dir > 2) return refuse("invalid dir");
    if (q.index < 0 || std::size_t(q.index) >= n[q.dir]) return refuse("invalid index");
    // Axes that rows and pixels run along, by dir: z and y for 0, x and z for 1, y and x for 2.
    const int rowAxis[3] = {2, 0, 1}, pixelAxis[3] = {1, 2, 0};
    o.rows = n[rowAxis[q.dir]];
    o.pixels = n[pixelAxis[q.dir]];
    constexpr bool kGrayRule = std::is_same_v<E, unsigned char> || std::is_same_v<E, unsigned short>;
    // Refused only when there are pixels to convert; an empty layer of such a type succeeds with
    // an empty image.
    if (!q.drawer && q.direct && !kGrayRule && o.rows * o.pixels > 0) return refuse("unsupported gray conversion type");
    const KyvModelDrawer& drawer = TestDrawer();
    for (std::size_t r = 0; r < o.rows; ++r)
        for (std::size_t c = 0; c < o.pixels; ++c) {
            // With 5 rows and flip set, output row 0 reads source row 4 and row 1 reads row 3.
            const std::size_t src = q.flip ? o.rows - 1 - r : r;
            std::size_t p[3];
            p[q.dir] = std::size_t(q.index);
            p[rowAxis[q.dir]] = src;
            p[pixelAxis[q.dir]] = c;
            // In a 5 x 4 x 3 volume with dir 1, index 3, source row 2 and pixel 1, the voxel is
            // (2, 3, 1) and the position 2 + 15 + 20 = 37.
            const std::size_t at = p[0] + p[1] * nx + p[2] * nx * ny;
            const E& e = volume.data()[at];
            if (!q.drawer) {
                if constexpr (kGrayRule) {
                    // A word keeps its high byte, so 0xABCD becomes 0xAB; a byte is taken as it
                    // is. Without direct the element itself is stored, a case that the copy check
                    // above limits to equal types.
                    const unsigned gray = sizeof(E) == 1 ? unsigned(e) : unsigned(e) >> 8;
                    if constexpr (std::is_same_v<Out, ON_Color>)
                        o.image.push_back(ON_Color(gray));
                    else
                        o.image.push_back(static_cast<Out>(q.direct ? gray : e));
                } else if constexpr (copy) {
                    o.image.push_back(e);
                }
                continue;
            }
            // Turns the element into a table index: one channel is used directly, several are
            // blended first, and floats are quantized as the last step.
            unsigned index = 0;
            if constexpr (N == 1 && std::is_same_v<T, float>)
                index = drawer.GetVoxelQuantizer()->Quantize(e);
            else if constexpr (N == 1)
                index = unsigned(e);
            else if constexpr (std::is_same_v<T, float>)
                index = drawer.GetVoxelQuantizer()->Quantize(BlendAnswer<T, N>(e));
            else
                index = BlendAnswer<T, N>(e);
            ON_Color color = drawer.GetVolumeColorTable()[index];
            // The segment is read at the volume's flat position, so both arrays need the same
            // shape and storage order.
            if (segment)
                color = KyvModelDrawer::DecodeSegmentColor(color, drawer.GetSegmentColorTable()[segment->data()[at]]);
            // The output type decides what is kept of the colour: the whole of it, its red byte,
            // or the packed 32-bit value converted to Out.
            if constexpr (std::is_same_v<Out, ON_Color>)
                o.image.push_back(color);
            else if constexpr (std::is_same_v<Out, unsigned char>)
                o.image.push_back(static_cast<unsigned char>(color.Red()));
            else
                o.image.push_back(static_cast<Out>(static_cast<unsigned int>(color)));
        }
    return o;
}

template <class Out>
bool SameBytes(const std::vector<Out>& a, const std::vector<Out>& b)
{
    // Sizes come first so that memcmp never reads past the shorter buffer, and empty vectors skip
    // it because their data pointer may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Out)) == 0);
}

}  // namespace KySliceReference
