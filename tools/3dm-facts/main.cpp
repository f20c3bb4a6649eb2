// 3dm-facts [--as-v4] FILE: prints what this library reads from a 3dm file, in the facts format of the 3dm oracle
// (one fact a line); the text log goes to standard error. Exit code 0 when the file reads without error.
// With --as-v4 the file goes through the loader plug-in, and the facts are those of the version-4 block it hands
// back.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "opennurbs.h"

namespace {

std::string Utf8(const ON_wString& s)
{
    return ON_String(s).Array();
}

std::string Number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.12g", v == 0.0 ? 0.0 : v);
    return text;
}

std::string Id(const ON_UUID& id)
{
    char text[40];
    ON_UuidToString(id, text);
    for (char* p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'F') *p = static_cast<char>(*p - 'A' + 'a');
    return text;
}

std::string Box(const ON_BoundingBox& b)
{
    return Number(b.m_min.x) + "," + Number(b.m_min.y) + "," + Number(b.m_min.z) + "," + Number(b.m_max.x) + "," +
           Number(b.m_max.y) + "," + Number(b.m_max.z);
}

const char* Bool(bool b)
{
    return b ? "true" : "false";
}

// The oracle's name of a class: the class name without "ON_", with its two renamings.
std::string TypeName(const ON_Object& object)
{
    std::string name = object.ClassId()->ClassName();
    if (name.rfind("ON_", 0) == 0) name.erase(0, 3);
    if (name == "InstanceRef") return "InstanceReference";
    if (name == "SumSurface") return "Surface";
    return name;
}

std::string TypeFacts(const ON_Object& object)
{
    std::string facts;
    if (const ON_NurbsCurve* c = ON_NurbsCurve::Cast(&object)) {
        facts = " degree=" + std::to_string(c->Degree()) + " cvs=" + std::to_string(c->CVCount()) +
                " rational=" + Bool(c->IsRational()) + " knots=" + std::to_string(c->KnotCount());
    } else if (const ON_NurbsSurface* s = ON_NurbsSurface::Cast(&object)) {
        facts = " orderU=" + std::to_string(s->Order(0)) + " orderV=" + std::to_string(s->Order(1));
    } else if (const ON_PointCloud* pc = ON_PointCloud::Cast(&object)) {
        facts = " points=" + std::to_string(pc->PointCount()) + " colors=" + Bool(pc->HasPointColors());
    } else if (const ON_Brep* b = ON_Brep::Cast(&object)) {
        facts = " faces=" + std::to_string(b->FaceCount()) + " edges=" + std::to_string(b->EdgeCount()) +
                " vertices=" + std::to_string(b->VertexCount()) + " solid=" + Bool(b->IsSolid());
    } else if (const ON_Mesh* m = ON_Mesh::Cast(&object)) {
        facts = " verts=" + std::to_string(m->VertexCount()) + " tris=" + std::to_string(m->TriangleCount()) +
                " quads=" + std::to_string(m->QuadCount()) + " normals=" + std::to_string(m->m_N.Count()) +
                " colors=" + std::to_string(m->m_C.Count());
    } else if (const ON_InstanceRef* r = ON_InstanceRef::Cast(&object)) {
        facts = " idef=" + Id(r->m_instance_definition_uuid) + " translate=" + Number(r->m_xform.m_xform[0][3]) + "," +
                Number(r->m_xform.m_xform[1][3]) + "," + Number(r->m_xform.m_xform[2][3]);
    }
    return facts;
}

void PrintFacts(const ONX_Model& model)
{
    std::printf("archive_version %d\n", model.m_3dm_file_version);
    std::printf("counts objects=%d layers=%d materials=%d idefs=%d groups=%d linetypes=%d views=%d\n",
                model.m_object_table.Count(), model.m_layer_table.Count(), model.m_material_table.Count(),
                model.m_idef_table.Count(), model.m_group_count, model.m_linetype_count, model.m_view_count);
    for (int i = 0; i < model.m_layer_table.Count(); ++i) {
        const ON_Layer& layer = model.m_layer_table[i];
        const ON_Color c = layer.m_color;
        std::printf("layer %d name=%s color=%d,%d,%d,%d id=%s\n", i, Utf8(layer.m_name).c_str(), c.Red(), c.Green(),
                    c.Blue(), 255 - c.Alpha(), Id(layer.m_layer_id).c_str());
    }
    for (int i = 0; i < model.m_material_table.Count(); ++i)
        std::printf("material %d name=%s\n", i, Utf8(model.m_material_table[i].m_material_name).c_str());
    for (int i = 0; i < model.m_idef_table.Count(); ++i) {
        const ON_InstanceDefinition& idef = model.m_idef_table[i];
        std::printf("idef %d name=%s id=%s members=%d\n", i, Utf8(idef.m_name).c_str(), Id(idef.m_uuid).c_str(),
                    idef.m_object_uuid.Count());
    }
    for (int i = 0; i < model.m_object_table.Count(); ++i) {
        const ONX_Model_Object& mo = model.m_object_table[i];
        if (!mo.m_object) continue;
        const ON_Geometry* g = ON_Geometry::Cast(mo.m_object);
        const ON_BoundingBox box = g ? g->BoundingBox() : ON_BoundingBox();
        std::printf("object %d type=%s otype=%u layer=%d idef_member=%s name=%s bbox=%s%s\n", i,
                    TypeName(*mo.m_object).c_str(), static_cast<unsigned int>(mo.m_object->ObjectType()),
                    mo.m_attributes.m_layer_index, Bool(mo.m_attributes.IsInstanceDefinitionObject()),
                    Utf8(mo.m_attributes.m_name).c_str(), Box(box).c_str(), TypeFacts(*mo.m_object).c_str());
    }
}

// The plug-in lies beside this library's own shared file.
std::string PluginPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&ON::Begin), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1) + "libQuorvin.so";
}

// Standard output goes to standard error until the guard ends: the plug-in's log must not mix into the facts.
class StdoutToStderr {
public:
    StdoutToStderr() : m_saved((std::fflush(stdout), dup(STDOUT_FILENO)))
    {
        if (m_saved >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~StdoutToStderr()
    {
        std::fflush(stdout);
        if (m_saved >= 0) {
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
        }
    }
    StdoutToStderr(const StdoutToStderr&) = delete;
    StdoutToStderr& operator=(const StdoutToStderr&) = delete;

private:
    int m_saved;
};

// Loads the file through the plug-in and reads the block it hands back into the model.
bool ReadAsVersion4(const char* file, ONX_Model& model, ON_TextLog& log)
{
    const std::string plugin = PluginPath();
    void* module = plugin.empty() ? nullptr : dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "3dm-facts: cannot load the plug-in %s: %s\n", plugin.c_str(), dlerror());
        return false;
    }
    using Load3dmFn = bool (*)(const wchar_t*, void***, size_t*);
    using Free3dmFn = bool (*)(void**);
    auto load = reinterpret_cast<Load3dmFn>(dlsym(module, "Load3dm"));
    auto release = reinterpret_cast<Free3dmFn>(dlsym(module, "Free3dm"));
    bool ok = false;
    if (load && release) {
        void** holder = nullptr;
        size_t size = 0;
        bool loaded = false;
        {
            StdoutToStderr redirect;
            loaded = load(ON_wString(file).Array(), &holder, &size);
        }
        if (!loaded) {
            std::fprintf(stderr, "3dm-facts: the plug-in cannot load %s\n", file);
        } else {
            ON_Buffer buffer;
            buffer.Write(size, holder[0]);
            buffer.SeekFromStart(0);
            ON_BinaryArchiveBuffer archive(ON::read3dm, &buffer);
            ok = model.Read(archive, &log);
            release(holder);
        }
    } else {
        std::fprintf(stderr, "3dm-facts: %s lacks Load3dm or Free3dm\n", plugin.c_str());
    }
    dlclose(module);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool as_v4 = argc == 3 && std::string(argv[1]) == "--as-v4";
    if (argc != 2 && !as_v4) {
        std::fprintf(stderr, "usage: 3dm-facts [--as-v4] FILE.3dm\n");
        return 2;
    }
    const char* file = argv[argc - 1];
    ON::Begin();
    ON_TextLog log(stderr);
    bool ok = false;
    {
        ONX_Model model;
        ok = as_v4 ? ReadAsVersion4(file, model, log) : model.Read(file, &log);
        PrintFacts(model);
    }
    ON::End();
    return ok ? 0 : 1;
}
