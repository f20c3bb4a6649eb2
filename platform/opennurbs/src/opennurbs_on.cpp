/*
 * Keeps a running count of library begin and end calls, opens and closes C streams, turns raw
 * integers into enumerators and relates length units to one another. The enumerator converters
 * share one lookup that returns a fallback instead of failing, so a caller gets a listed value
 * whatever integer it passes in. Opening through wide strings funnels into the narrow overload,
 * which hands the work to the stream helper. Unit scaling is built on the meters-per-unit table,
 * where NaN marks a system that has no fixed size. The sole mutable state is the begin count, held
 * in an atomic.
 */
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "kyfoundation/RegularFileOpen.h"
#include "opennurbs_defines.h"
#include "opennurbs_string.h"

namespace {
// Atomic because Begin, End and BeginCount touch it without a lock.
std::atomic<int> g_begin_count{0};

// value if it is one of the listed enumerators, else the first of them.
template <class E>
E FromList(int i, std::initializer_list<E> values)
{
    // Both sides are compared as unsigned int, so an enumerator with the top bit set still matches
    // when it arrives as a negative int.
    for (E e : values)
        if (static_cast<unsigned int>(e) == static_cast<unsigned int>(i)) return e;
    // The list must not be empty, since its first element is dereferenced here. Position matters
    // just for that first entry, which is the fallback.
    return *values.begin();
}
}  // namespace

void ON::Begin()
{
    ++g_begin_count;
}

void ON::End()
{
    // An unmatched End never drives the count negative.
    int n = g_begin_count.load();
    // A failed exchange reloads n, so the test n > 0 is repeated on the fresh count. With a count
    // of 1 and two threads in End, one swaps 1 for 0; the other fails, sees 0 and stops.
    while (n > 0 && !g_begin_count.compare_exchange_weak(n, n - 1)) {
    }
}

int ON::BeginCount()
{
    return g_begin_count.load();
}

ON::archive_mode ON::ArchiveMode(int i)
{
    return FromList(i, {unset_archive_mode, read, write, readwrite, read3dm, write3dm});
}

FILE* ON::OpenFile(const char* filename, const char* filemode)
{
    // Null and empty arguments are refused here, before any open is attempted.
    if (!filename || !*filename || !filemode || !*filemode) return nullptr;
    return Ky::OpenRegularStream(filename, filemode);
}

FILE* ON::OpenFile(const wchar_t* filename, const wchar_t* filemode)
{
    if (!filename || !*filename || !filemode || !*filemode) return nullptr;
    // The two temporary strings live until the end of this full expression, so the pointers stay
    // valid for the whole nested call.
    return OpenFile(ON_String(filename).Array(), ON_String(filemode).Array());
}

int ON::CloseFile(FILE* fp)
{
    // Passing a null stream to fclose is undefined, so null is answered with -1 directly.
    // Otherwise the result is that of fclose, 0 on success.
    return fp ? std::fclose(fp) : -1;
}

ON::LengthUnitSystem ON::LengthUnitSystemFromUnsigned(unsigned int u)
{
    // Accepted values are 0 to 25 and 255; the gap between them, for example 26, becomes Unset. As
    // u is unsigned, no lower bound is needed.
    if (u <= 25 || u == 255) return static_cast<LengthUnitSystem>(u);
    return LengthUnitSystem::Unset;
}

double ON::MetersPerUnit(LengthUnitSystem us)
{
    switch (us) {
        case LengthUnitSystem::None:
            // None counts as a factor of 1, not as an unknown size.
            return 1.0;
        case LengthUnitSystem::Angstroms:
            return 1.0e-10;
        case LengthUnitSystem::Nanometers:
            return 1.0e-9;
        case LengthUnitSystem::Microns:
            return 1.0e-6;
        case LengthUnitSystem::Millimeters:
            return 1.0e-3;
        case LengthUnitSystem::Centimeters:
            return 1.0e-2;
        case LengthUnitSystem::Decimeters:
            return 1.0e-1;
        case LengthUnitSystem::Meters:
            return 1.0;
        case LengthUnitSystem::Dekameters:
            return 1.0e+1;
        case LengthUnitSystem::Hectometers:
            return 1.0e+2;
        case LengthUnitSystem::Kilometers:
            return 1.0e+3;
        case LengthUnitSystem::Megameters:
            return 1.0e+6;
        case LengthUnitSystem::Gigameters:
            return 1.0e+9;
        case LengthUnitSystem::Microinches:
            // One millionth of an inch: 0.0254 / 1,000,000.
            return 2.54e-8;
        case LengthUnitSystem::Mils:
            return 2.54e-5;
        case LengthUnitSystem::Inches:
            return 0.0254;
        case LengthUnitSystem::Feet:
            return 0.3048;
        case LengthUnitSystem::Yards:
            return 0.9144;
        case LengthUnitSystem::Miles:
            return 1609.344;
        case LengthUnitSystem::PrinterPoints:
            // 72 points to the inch, about 0.00035278 m.
            return 0.0254 / 72.0;
        case LengthUnitSystem::PrinterPicas:
            // 6 picas to the inch, so one pica equals 12 points.
            return 0.0254 / 6.0;
        case LengthUnitSystem::NauticalMiles:
            return 1852.0;
        case LengthUnitSystem::AstronomicalUnits:
            return 1.4959787e+11;
        case LengthUnitSystem::LightYears:
            return 9.4607304725808e+15;
        case LengthUnitSystem::Parsecs:
            return 3.08567758e+16;
        case LengthUnitSystem::CustomUnits:
        case LengthUnitSystem::Unset:
            break;
    }
    // Reached for custom and unset units, and for a value that matches no case. Callers must test
    // with isnan, because NaN compares unequal even to itself.
    return std::numeric_limits<double>::quiet_NaN();
}

double ON::UnitScale(LengthUnitSystem from, LengthUnitSystem to)
{
    // Equality is tested before the table is read, so CustomUnits to CustomUnits gives 1 and not
    // NaN. None on either side means no scaling.
    if (from == to || from == LengthUnitSystem::None || to == LengthUnitSystem::None) return 1.0;
    const double a = MetersPerUnit(from), b = MetersPerUnit(to);
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    // Multiply a length in "from" units by this to get "to" units. Inches to millimeters: 0.0254 /
    // 0.001 = 25.4.
    return a / b;
}

ON::object_mode ON::ObjectMode(int i)
{
    return FromList(i, {normal_object, hidden_object, locked_object, idef_object});
}
ON::object_color_source ON::ObjectColorSource(int i)
{
    return FromList(i, {color_from_layer, color_from_object, color_from_material, color_from_parent});
}
ON::plot_color_source ON::PlotColorSource(int i)
{
    return FromList(i,
                    {plot_color_from_layer, plot_color_from_object, plot_color_from_display, plot_color_from_parent});
}
ON::plot_weight_source ON::PlotWeightSource(int i)
{
    return FromList(i, {plot_weight_from_layer, plot_weight_from_object, plot_weight_from_parent});
}
ON::object_linetype_source ON::ObjectLinetypeSource(int i)
{
    return FromList(i, {linetype_from_layer, linetype_from_object, linetype_from_parent});
}
ON::object_material_source ON::ObjectMaterialSource(int i)
{
    return FromList(i, {material_from_layer, material_from_object, material_from_parent});
}
ON::object_decoration ON::ObjectDecoration(int i)
{
    return FromList(i, {no_object_decoration, start_arrowhead, end_arrowhead, both_arrowhead});
}
ON::active_space ON::ActiveSpace(int i)
{
    return FromList(i, {no_space, model_space, page_space});
}

ON::object_type ON::ObjectType(int i)
{
    // The whole value has to match: an OR of two listed types that is not itself in the list comes
    // back as unknown_object_type.
    return FromList(i, {unknown_object_type,
                        point_object,
                        pointset_object,
                        curve_object,
                        surface_object,
                        brep_object,
                        mesh_object,
                        layer_object,
                        material_object,
                        light_object,
                        annotation_object,
                        userdata_object,
                        instance_definition,
                        instance_reference,
                        text_dot,
                        grip_object,
                        detail_object,
                        hatch_object,
                        morph_control_object,
                        subd_object,
                        loop_object,
                        brepvertex_filter,
                        polysrf_filter,
                        edge_filter,
                        polyedge_filter,
                        meshvertex_filter,
                        meshedge_filter,
                        meshface_filter,
                        meshcomponent_reference,
                        cage_object,
                        phantom_object,
                        clipplane_object,
                        extrusion_object,
                        any_object});
}
