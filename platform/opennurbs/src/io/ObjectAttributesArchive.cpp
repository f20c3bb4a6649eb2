/*
 * Reads the attributes of an object in either of two layouts and writes them in the older one.
 * Read() resets the object, reads the version and either hands over to ReadItems(), which takes
 * the numbered items, or reads the fixed fields and then the blocks that later minor versions
 * added. Write() produces 1.8, so its field order has to match the fixed branch of Read() step by
 * step. Fields that are not stored keep the defaults from the reset.
 */
#include "opennurbs.h"

// ON_3dmObjectAttributes in object records: version byte 1.m with fixed fields (files before version 5), or 2.m with
// the object id, the layer index and a list of numbered items that differ from the defaults (version 5 and newer).

namespace {

// (viewport id, display material id) pairs.
bool ReadDisplayMaterialRefs(ON_BinaryArchive& ar, ON_SimpleArray<ON_DisplayMaterialRef>& refs)
{
    // The list is replaced, not extended. Attributes from 1.6 on carry it twice, and the second
    // one read is the one that stays.
    refs.Empty();
    int count = 0;
    if (!ar.ReadInt(&count)) return false;
    if (count <= 0) return true;
    // Each pair is two 16-byte ids, so a count of 3 needs 96 bytes; if fewer remain in the chunk,
    // the count is damaged and no entries are made. The cast comes before the multiplication
    // because 100,000,000 * 32 would overflow an int.
    if (static_cast<std::uint64_t>(count) * 32 > ar.BytesLeftInChunk()) {
        ar.ReportError("%d display material references in the attributes", count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        ON_DisplayMaterialRef& r = refs.AppendNew();
        if (!ar.ReadUuid(r.m_viewport_id) || !ar.ReadUuid(r.m_display_material_id)) return false;
    }
    return true;
}

bool WriteDisplayMaterialRefs(ON_BinaryArchive& ar, const ON_SimpleArray<ON_DisplayMaterialRef>& refs)
{
    bool ok = ar.WriteInt(refs.Count());
    for (int i = 0; ok && i < refs.Count(); ++i)
        ok = ar.WriteUuid(refs[i].m_viewport_id) && ar.WriteUuid(refs[i].m_display_material_id);
    return ok;
}

// The items of the 2.m form, in the order they are stored.
enum AttributeItem : unsigned char {
    // The numbers are stored in files, and ReadItems() stops at one that is not larger than the
    // one before. Existing values therefore cannot change, and a new item needs a number above the
    // last. 0 is below all items and ends the list.
    kEndOfItems = 0,
    kName = 1,
    kUrl = 2,
    kLinetypeIndex = 3,
    kMaterialIndex = 4,
    kRenderingAttributes = 5,
    kColor = 6,
    kPlotColor = 7,
    kPlotWeight = 8,
    kDecoration = 9,
    kWireDensity = 10,
    kVisible = 11,
    kMode = 12,
    kColorSource = 13,
    kPlotColorSource = 14,
    kPlotWeightSource = 15,
    kMaterialSource = 16,
    kLinetypeSource = 17,
    kGroups = 18,
    kSpace = 19,
    kViewportId = 20,
    kDisplayMaterialRefs = 21,
    kDisplayOrder = 22,  // from 2.1 on
};

// Items whose value is a single byte: sources, mode, decoration and space.
bool IsByteItem(unsigned char item)
{
    // kVisible lies between these numbers but is left out, because it is read with ReadBool. The
    // range test needs the five sources to stay consecutive, 13 to 17.
    return item == kDecoration || item == kMode || (item >= kColorSource && item <= kLinetypeSource) || item == kSpace;
}

}  // namespace

bool ON_3dmObjectAttributes::ReadItems(ON_BinaryArchive& ar, int minor)
{
    if (!ar.ReadUuid(m_uuid) || !ar.ReadInt(&m_layer_index)) return false;
    // In a 2.0 list the number 22 counts as unknown and ends the reading.
    const unsigned char last_known = minor >= 1 ? kDisplayOrder : kDisplayMaterialRefs;
    bool visible = true;
    unsigned char item = kEndOfItems, previous = kEndOfItems;
    unsigned char c = 0;
    // Each round has an item number in hand, reads its value and then the next number. The list 1,
    // name, 4, index, 0 sets the name and the material index and stops at 0.
    bool ok = ar.ReadChar(&item);
    while (ok && item != kEndOfItems) {
        // Items come in increasing order; anything newer than this reader ends the list (the chunk end skips it).
        if (item <= previous || item > last_known) break;
        // The value of a byte item is read here into c, and the cases below only convert it. The
        // assignment inside the condition makes ok false on a failed read, so the caller learns of
        // it.
        if (IsByteItem(item) && !(ok = ar.ReadChar(&c))) break;
        switch (item) {
            case kName:
                ok = ar.ReadString(m_name);
                break;
            case kUrl:
                ok = ar.ReadString(m_url);
                break;
            case kLinetypeIndex:
                ok = ar.ReadInt(&m_linetype_index);
                break;
            case kMaterialIndex:
                ok = ar.ReadInt(&m_material_index);
                break;
            case kRenderingAttributes:
                ok = m_rendering_attributes.Read(ar);
                break;
            case kColor:
                ok = ar.ReadColor(m_color);
                break;
            case kPlotColor:
                ok = ar.ReadColor(m_plot_color);
                break;
            case kPlotWeight:
                ok = ar.ReadDouble(&m_plot_weight_mm);
                break;
            case kDecoration:
                m_object_decoration = ON::ObjectDecoration(c);
                break;
            case kWireDensity:
                ok = ar.ReadInt(&m_wire_density);
                break;
            case kVisible:
                ok = ar.ReadBool(&visible);
                break;
            case kMode:
                m_mode = ON::ObjectMode(c);
                break;
            case kColorSource:
                SetColorSource(ON::ObjectColorSource(c));
                break;
            case kPlotColorSource:
                SetPlotColorSource(ON::PlotColorSource(c));
                break;
            case kPlotWeightSource:
                SetPlotWeightSource(ON::PlotWeightSource(c));
                break;
            case kMaterialSource:
                SetMaterialSource(ON::ObjectMaterialSource(c));
                break;
            case kLinetypeSource:
                SetLinetypeSource(ON::ObjectLinetypeSource(c));
                break;
            case kGroups: {
                std::vector<int> groups;
                ok = ar.ReadArray(groups);
                m_group.Empty();
                for (int g : groups) m_group.Append(g);
                break;
            }
            case kSpace:
                m_space = ON::ActiveSpace(c);
                break;
            case kViewportId:
                ok = ar.ReadUuid(m_viewport_id);
                break;
            case kDisplayMaterialRefs:
                ok = ReadDisplayMaterialRefs(ar, m_dmref);
                break;
            case kDisplayOrder:
                ok = ar.ReadInt(&m_display_order);
                break;
            default:
                break;
        }
        previous = item;
        if (ok) ok = ar.ReadChar(&item);
    }
    // Visible unless item 11 said otherwise. The mode has no say here, unlike in the 1.m form,
    // where it supplies the starting value.
    m_bVisible = visible;
    return ok;
}

bool ON_3dmObjectAttributes::Read(ON_BinaryArchive& ar)
{
    *this = ON_3dmObjectAttributes();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    // The item list is accepted only in archives of version 5 or newer; a 2.m in an older archive
    // falls through to the error below.
    if (major == 2 && ar.Archive3dmVersion() >= 5) return ReadItems(ar, minor);
    if (major != 1) {
        ar.ReportError("object attributes of version %d.%d", major, minor);
        return false;
    }
    // s1, d0 and d1 are read only to get past their fields. Of decoration_bits just the bits 8 and
    // 16 are used, so 0x19 gives 0x18.
    short decoration_bits = 0, s1 = 0;
    double d0 = 0, d1 = 0;
    unsigned char mode = 0, color_source = 0, linetype_source = 0, material_source = 0;
    bool ok = ar.ReadUuid(m_uuid) && ar.ReadInt(&m_layer_index) && ar.ReadInt(&m_material_index) &&
              ar.ReadColor(m_color) && ar.ReadShort(&decoration_bits) && ar.ReadShort(&s1) && ar.ReadDouble(&d0) &&
              ar.ReadDouble(&d1) && ar.ReadInt(&m_wire_density) && ar.ReadChar(&mode) && ar.ReadChar(&color_source) &&
              ar.ReadChar(&linetype_source) && ar.ReadChar(&material_source) && ar.ReadString(m_name) &&
              ar.ReadString(m_url);
    if (!ok) return false;
    SetMode(ON::ObjectMode(mode));
    SetColorSource(ON::ObjectColorSource(color_source));
    SetLinetypeSource(ON::ObjectLinetypeSource(linetype_source));
    SetMaterialSource(ON::ObjectMaterialSource(material_source));
    // Arrowheads lived in the line style before 2005-03-17.
    if (ar.Archive3dmVersion() < 4 || ar.ArchiveOpenNURBSVersion() < 200503170u)
        m_object_decoration = static_cast<ON::object_decoration>(decoration_bits & 0x18);
    // Each block follows those of the lower minor versions in the file, so the order here must
    // stay. For 1.3 the groups, the visible flag and the first reference list are read, and the
    // later fields keep their defaults.
    if (minor >= 1) {
        std::vector<int> groups;
        if (!ar.ReadArray(groups)) return false;
        m_group.Empty();
        for (int g : groups) m_group.Append(g);
    }
    // Before 1.2 there is no visible flag, so it is derived from the mode; from 1.2 on the stored
    // flag replaces this.
    m_bVisible = Mode() != ON::hidden_object;
    if (minor >= 2 && !ar.ReadBool(&m_bVisible)) return false;
    if (minor >= 3 && !ReadDisplayMaterialRefs(ar, m_dmref)) return false;
    if (minor >= 4) {
        int decoration = 0;
        unsigned char plot_color_source = 0, plot_weight_source = 0;
        if (!(ar.ReadInt(&decoration) && ar.ReadChar(&plot_color_source) && ar.ReadColor(m_plot_color) &&
              ar.ReadChar(&plot_weight_source) && ar.ReadDouble(&m_plot_weight_mm)))
            return false;
        // The full value replaces the arrowhead bits taken above.
        m_object_decoration = static_cast<ON::object_decoration>(decoration);
        SetPlotColorSource(ON::PlotColorSource(plot_color_source));
        SetPlotWeightSource(ON::PlotWeightSource(plot_weight_source));
    }
    if (minor >= 5 && !ar.ReadInt(&m_linetype_index)) return false;
    if (minor >= 6) {
        unsigned char space = 0;
        // Version-4 attributes store 0 for model space and 1 for page space.
        if (!ar.ReadChar(&space) || !ReadDisplayMaterialRefs(ar, m_dmref)) return false;
        m_space = space == 1 ? ON::page_space : ON::model_space;
    }
    if (minor >= 7 && !m_rendering_attributes.Read(ar)) return false;
    return true;
}

// m_viewport_id and m_display_order have no field in this layout and are not stored.
bool ON_3dmObjectAttributes::Write(ON_BinaryArchive& ar) const
{
    // The decoration is written twice: its arrowhead bits as a short among the fixed fields, and
    // the whole value in the 1.4 block. The constants 0, 0.0 and 1.0 fill the fields that Read()
    // discards.
    const unsigned int decoration = static_cast<unsigned int>(m_object_decoration);
    bool ok = ar.Write3dmChunkVersion(1, 8) && ar.WriteUuid(m_uuid) && ar.WriteInt(m_layer_index) &&
              ar.WriteInt(m_material_index) && ar.WriteColor(m_color) &&
              ar.WriteShort(static_cast<short>(decoration & 0x18)) && ar.WriteShort(short{0}) && ar.WriteDouble(0.0) &&
              ar.WriteDouble(1.0) && ar.WriteInt(m_wire_density) && ar.WriteChar(static_cast<unsigned char>(Mode())) &&
              ar.WriteChar(static_cast<unsigned char>(ColorSource())) &&
              ar.WriteChar(static_cast<unsigned char>(LinetypeSource())) &&
              ar.WriteChar(static_cast<unsigned char>(MaterialSource())) && ar.WriteString(m_name) &&
              ar.WriteString(m_url);
    ok = ok && ar.WriteArray(m_group.Count(), m_group.Array());
    ok = ok && ar.WriteBool(m_bVisible) && ar.WriteInt(0);  // the 1.3 list; 1.6 holds the references
    ok = ok && ar.WriteInt(static_cast<int>(decoration)) &&
         ar.WriteChar(static_cast<unsigned char>(PlotColorSource())) && ar.WriteColor(m_plot_color) &&
         ar.WriteChar(static_cast<unsigned char>(PlotWeightSource())) && ar.WriteDouble(m_plot_weight_mm) &&
         ar.WriteInt(m_linetype_index);
    // Anything other than page space is stored as 0, which Read() turns into model space.
    ok = ok && ar.WriteChar(static_cast<unsigned char>(m_space == ON::page_space ? 1 : 0)) &&
         WriteDisplayMaterialRefs(ar, m_dmref);
    return ok && m_rendering_attributes.Write(ar);
}
