#pragma once
// Constants, tolerances and small numeric helpers shared by every openNURBS class.
#include <cfloat>
#include <climits>
#include <cmath>

#define ON_PI 3.141592653589793238462643
#define ON_2PI (2.0 * ON_PI)
#define ON_HALFPI (0.5 * ON_PI)
#define ON_DEGREES_TO_RADIANS (ON_PI / 180.0)
#define ON_RADIANS_TO_DEGREES (180.0 / ON_PI)

#define ON_DBL_MAX DBL_MAX
#define ON_DBL_MIN DBL_MIN
#define ON_FLT_MAX FLT_MAX
#define ON_FLT_MIN FLT_MIN

#define ON_EPSILON 2.2204460492503131e-16
#define ON_SQRT_EPSILON 1.490116119385000000e-8
#define ON_FLOAT_EPSILON 1.192092896e-07
#define ON_SQRT_FLOAT_EPSILON 3.452669830725202719e-4
#define ON_ZERO_TOLERANCE 2.3283064365386962890625e-10
#define ON_RELATIVE_TOLERANCE 2.27373675443232059478759765625e-13
#define ON_ZERO_CURVATURE_TOLERANCE 1.0e-8
#define ON_DEFAULT_ANGLE_TOLERANCE (ON_PI / 180.0)
#define ON_DEFAULT_ANGLE_TOLERANCE_COSINE 0.99984769515639123915701155881391

#define ON_UNSET_VALUE -1.23432101234321e+308
#define ON_UNSET_POSITIVE_VALUE 1.23432101234321e+308
#define ON_UNSET_FLOAT -1.234321e+38f
#define ON_UNSET_POSITIVE_FLOAT 1.234321e+38f
#define ON_UNSET_COLOR 0xFFFFFFFFu
#define ON_UNSET_INT_INDEX (INT_MIN + 1)
#define ON_UNSET_UINT_INDEX 0xFFFFFFFFu

// A coordinate is valid when it is strictly between the two unset values (false for NaN and infinities).
#define ON_IS_VALID(x) ((x) > ON_UNSET_VALUE && (x) < ON_UNSET_POSITIVE_VALUE)
#define ON_IS_VALID_FLOAT(x) ((x) > ON_UNSET_FLOAT && (x) < ON_UNSET_POSITIVE_FLOAT)
#define ON_CV_COORDINATE_IS_VALID(x) ((x) > -1.0e307 && (x) < 1.0e307)

inline bool ON_IsValid(double x)
{
    return ON_IS_VALID(x);
}
inline bool ON_IsValidFloat(float x)
{
    return ON_IS_VALID_FLOAT(x);
}
inline bool ON_IsUnsetValue(double x)
{
    return x == ON_UNSET_VALUE || x == ON_UNSET_POSITIVE_VALUE;
}

// -1/0/+1 with NaN sorting after every number and two NaNs equal.
int ON_CompareDouble(double a, double b);
// Lexicographic ON_CompareDouble over count values.
int ON_CompareDoubleArray(int count, const double* a, const double* b);

// Euclidean lengths computed the way openNURBS does: largest coordinate factored out to avoid overflow.
double ON_Length2d(double x, double y);
double ON_Length3d(double x, double y, double z);

// Tolerant coincidence used by closed/periodic tests; dim coordinates, optionally homogeneous.
bool ON_PointsAreCoincident(int dim, bool is_rat, const double* a, const double* b);
bool ON_PointsAreCoincident(int dim, bool is_rat, int point_count, int point_stride, const double* points);
int ON_ComparePoint(int dim, bool is_rat, const double* a, const double* b);
int ON_ComparePointList(int dim, bool is_rat, int point_count, int point_strideA, const double* pointA,
                        int point_strideB, const double* pointB);

// Parameter fuzz around t inside [t0,t1].
bool ON_GetParameterTolerance(double t0, double t1, double t, double* tminus, double* tplus);

// Solves the 3x3 system rows (x,y,z)·X = d; returns the rank, X only when the rank is 3.
int ON_Solve3x3(const double row0[3], const double row1[3], const double row2[3], double d0, double d1, double d2,
                double* x_addr, double* y_addr, double* z_addr, double* pivot_ratio);

#include <cstdio>

// Library-wide enums and services.
class ON {
public:
    // Start and stop the library. The calls nest: only the outermost pair does the work, so a
    // caller's pair around a library's own pair is harmless.
    static void Begin();
    static void End();
    // Number of Begin calls not yet matched by End.
    static int BeginCount();

    enum archive_mode : unsigned int {
        unset_archive_mode = 0,
        read = 1,
        write = 2,
        readwrite = 3,
        read3dm = 4,
        write3dm = 5,
    };
    static archive_mode ArchiveMode(int i);

    // fopen with a UTF-8 or wide file name; mode as for fopen.
    static FILE* OpenFile(const char* filename, const char* filemode);
    static FILE* OpenFile(const wchar_t* filename, const wchar_t* filemode);
    static int CloseFile(FILE* fp);

    enum class LengthUnitSystem : unsigned char {
        None = 0,
        Angstroms = 12,
        Nanometers = 13,
        Microns = 1,
        Millimeters = 2,
        Centimeters = 3,
        Decimeters = 14,
        Meters = 4,
        Dekameters = 15,
        Hectometers = 16,
        Kilometers = 5,
        Megameters = 17,
        Gigameters = 18,
        Microinches = 6,
        Mils = 7,
        Inches = 8,
        Feet = 9,
        Yards = 19,
        Miles = 10,
        PrinterPoints = 20,
        PrinterPicas = 21,
        NauticalMiles = 22,
        AstronomicalUnits = 23,
        LightYears = 24,
        Parsecs = 25,
        CustomUnits = 11,
        Unset = 255,
    };
    static LengthUnitSystem LengthUnitSystemFromUnsigned(unsigned int length_unit_system_as_unsigned);
    // Metres in one unit; 1.0 for None, NaN for CustomUnits and Unset.
    static double MetersPerUnit(LengthUnitSystem length_unit_system);
    // Factor that converts lengths in us_from to lengths in us_to (1.0 when either is None).
    static double UnitScale(LengthUnitSystem us_from, LengthUnitSystem us_to);

    enum object_mode : unsigned int {
        normal_object = 0,
        hidden_object = 1,
        locked_object = 2,
        idef_object = 3,
        object_mode_count = 4,
    };
    static object_mode ObjectMode(int i);

    enum object_color_source : unsigned int {
        color_from_layer = 0,
        color_from_object = 1,
        color_from_material = 2,
        color_from_parent = 3,
    };
    static object_color_source ObjectColorSource(int i);

    enum plot_color_source : unsigned int {
        plot_color_from_layer = 0,
        plot_color_from_object = 1,
        plot_color_from_display = 2,
        plot_color_from_parent = 3,
    };
    static plot_color_source PlotColorSource(int i);

    enum plot_weight_source : unsigned int {
        plot_weight_from_layer = 0,
        plot_weight_from_object = 1,
        plot_weight_from_parent = 3,
    };
    static plot_weight_source PlotWeightSource(int i);

    enum object_linetype_source : unsigned int {
        linetype_from_layer = 0,
        linetype_from_object = 1,
        linetype_from_parent = 3,
    };
    static object_linetype_source ObjectLinetypeSource(int i);

    enum object_material_source : unsigned int {
        material_from_layer = 0,
        material_from_object = 1,
        material_from_parent = 3,
    };
    static object_material_source ObjectMaterialSource(int i);

    enum object_decoration : unsigned int {
        no_object_decoration = 0,
        start_arrowhead = 0x08,
        end_arrowhead = 0x10,
        both_arrowhead = 0x18,
    };
    static object_decoration ObjectDecoration(int i);

    enum active_space : unsigned int {
        no_space = 0,
        model_space = 1,
        page_space = 2,
    };
    static active_space ActiveSpace(int i);

    enum object_type : unsigned int {
        unknown_object_type = 0,
        point_object = 1,
        pointset_object = 2,
        curve_object = 4,
        surface_object = 8,
        brep_object = 0x10,
        mesh_object = 0x20,
        layer_object = 0x40,
        material_object = 0x80,
        light_object = 0x100,
        annotation_object = 0x200,
        userdata_object = 0x400,
        instance_definition = 0x800,
        instance_reference = 0x1000,
        text_dot = 0x2000,
        grip_object = 0x4000,
        detail_object = 0x8000,
        hatch_object = 0x10000,
        morph_control_object = 0x20000,
        subd_object = 0x40000,
        loop_object = 0x80000,
        brepvertex_filter = 0x100000,
        polysrf_filter = 0x200000,
        edge_filter = 0x400000,
        polyedge_filter = 0x800000,
        meshvertex_filter = 0x01000000,
        meshedge_filter = 0x02000000,
        meshface_filter = 0x04000000,
        meshcomponent_reference = 0x07000000,
        cage_object = 0x08000000,
        phantom_object = 0x10000000,
        clipplane_object = 0x20000000,
        extrusion_object = 0x40000000,
        any_object = 0xFFFFFFFF,
    };
    static object_type ObjectType(int i);

    // The meshes a brep face caches.
    enum mesh_type : unsigned int {
        default_mesh = 0,
        render_mesh = 1,
        analysis_mesh = 2,
        preview_mesh = 3,
        any_mesh = 4,
    };
};
