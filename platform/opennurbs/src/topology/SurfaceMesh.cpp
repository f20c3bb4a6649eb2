// ON_Surface::CreateMesh: a grid mesh over the surface's domain.
#include <vector>

#include "opennurbs.h"

ON_Mesh* ON_Surface::CreateMesh(const ON_MeshParameters& mp, ON_Mesh* mesh) const
{
    std::vector<double> s, t;
    const double relative = mp.m_relative_tolerance > 0.0 ? mp.m_relative_tolerance : 1.0e-3;
    const int max_count = mp.m_grid_max_count > 1 ? mp.m_grid_max_count : 1024;
    if (!GetMeshGrid(relative, s, t, max_count) || s.size() < 2 || t.size() < 2) return nullptr;
    ON_Mesh* m = mesh ? mesh : new ON_Mesh();
    m->Destroy();
    const int ns = int(s.size()), nt = int(t.size());
    m->ReserveVertexCapacity(ns * nt);
    const ON_Interval u = Domain(0), v = Domain(1);
    for (int j = 0; j < nt; ++j)
        for (int i = 0; i < ns; ++i) {
            ON_3dPoint p;
            ON_3dVector du, dv;
            Ev1Der(s[size_t(i)], t[size_t(j)], p, du, dv);
            const int vi = j * ns + i;
            m->SetVertex(vi, p);
            ON_3dVector n = ON_CrossProduct(du, dv);
            if (!n.Unitize()) n = NormalAt(s[size_t(i)], t[size_t(j)]);
            if (!m->SetVertexNormal(vi, n)) m->m_N.Append(ON_3fVector(0, 0, 1));
            m->m_S.Append(ON_2dPoint(s[size_t(i)], t[size_t(j)]));
            m->SetTextureCoord(vi, u.NormalizedParameterAt(s[size_t(i)]), v.NormalizedParameterAt(t[size_t(j)]));
        }
    const bool triangles = mp.m_face_type == 1;
    m->ReserveFaceCapacity((ns - 1) * (nt - 1) * (triangles ? 2 : 1));
    for (int j = 0; j + 1 < nt; ++j)
        for (int i = 0; i + 1 < ns; ++i) {
            const int a = j * ns + i, b = a + 1, c = a + ns + 1, d = a + ns;
            if (triangles) {
                m->SetTriangle(m->FaceCount(), a, b, c);
                m->SetTriangle(m->FaceCount(), a, c, d);
            } else {
                m->SetQuad(m->FaceCount(), a, b, c, d);
            }
        }
    m->m_srf_domain[0] = u;
    m->m_srf_domain[1] = v;
    m->m_packed_tex_domain[0] = m->m_packed_tex_domain[1] = ON_Interval(0.0, 1.0);
    m->SetMeshParameters(mp);
    return m;
}
