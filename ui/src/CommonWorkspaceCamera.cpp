// The camera list and its boost XML archive; the serialization of the records lives here only.
#include "kyui/CommonWorkspaceCamera.h"

#include <kyfoundation/BoostXmlArchive.h>

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/array.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <array>
#include <filesystem>

#include "kyui/CameraData.h"

namespace boost::serialization {

// A transform is "m", its 16 entries row by row.
template <class Archive>
void serialize(Archive& ar, ON_Xform& xform, const unsigned int)
{
    // One function serves saving and loading: the matrix goes into m first, and the archive either
    // writes m or overwrites it before it is copied back. Entry 7, for example, is row 1, column
    // 3.
    std::array<double, 16> m{};
    for (int k = 0; k < 16; ++k) m[static_cast<std::size_t>(k)] = xform.m_xform[k / 4][k % 4];
    ar& make_nvp("m", m);
    for (int k = 0; k < 16; ++k) xform.m_xform[k / 4][k % 4] = m[static_cast<std::size_t>(k)];
}

}  // namespace boost::serialization

// Records are held through CameraData pointers, and only derived classes are ever created. The
// name exported on the next line is written to the file as a record's class, so changing it would
// make existing files unreadable.
BOOST_SERIALIZATION_ASSUME_ABSTRACT(KyUI::CameraData)
BOOST_CLASS_EXPORT_GUID(KyUI::BasicCamera, "KyUI::BasicCamera")

namespace KyUI {

template <class Archive>
void CameraData::serialize(Archive& ar, const unsigned int)
{
    ar& boost::serialization::make_nvp("sName", sName);
}

template <class Archive>
void BasicCamera::serialize(Archive& ar, const unsigned int)
{
    // base_object also tells the archive how the two classes are related, which it needs to load
    // this record through a CameraData pointer. The order of these members is the order in the
    // file.
    ar& boost::serialization::make_nvp("CameraData", boost::serialization::base_object<CameraData>(*this));
    ar& boost::serialization::make_nvp("bPerspective", bPerspective);
    ar& boost::serialization::make_nvp("dViewAngle", dViewAngle);
    ar& boost::serialization::make_nvp("dScale", dScale);
    ar& boost::serialization::make_nvp("matrix", matrix);
}

namespace {

// The record of the older file form.
struct OldCameraData {
    double dScale = 1.0;
    ON_Xform matrix;
    std::wstring sName;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar& boost::serialization::make_nvp("dScale", dScale);
        ar& boost::serialization::make_nvp("matrix", matrix);
        ar& boost::serialization::make_nvp("sName", sName);
    }
};

}  // namespace

// An index past the end appends instead of failing.
void CommonWorkspaceCamera::InsertData(std::size_t index, std::shared_ptr<CameraData> camera)
{
    m_arrayCamera.insert(m_arrayCamera.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_arrayCamera.size())),
                         std::move(camera));
}

// The index must be below the count; nothing is checked here.
void CommonWorkspaceCamera::RemoveData(std::size_t index)
{
    m_arrayCamera.erase(m_arrayCamera.begin() + static_cast<std::ptrdiff_t>(index));
}

bool CommonWorkspaceCamera::Load()
{
    m_arrayCamera.clear();
    m_bKeepUnread = false;
    // Read into a local list, so a file that fails halfway leaves m_arrayCamera empty for the
    // second attempt with the older form.
    std::vector<std::shared_ptr<CameraData>> cameras;
    if (Ky::LoadBoostXmlArchive(m_path, [&](boost::archive::xml_wiarchive& ar) {
            ar >> boost::serialization::make_nvp("m_arrayCamera", cameras);
        })) {
        m_arrayCamera = std::move(cameras);
        return true;
    }
    if (LoadOldCameraArray()) return true;
    // Saving the empty list over a file that is there but could not be read would lose its cameras.
    std::error_code error;
    m_bKeepUnread = std::filesystem::exists(std::filesystem::path(m_path), error);
    return false;
}

// Older records hold plain values, not pointers, and have no perspective flag or view angle; those
// two keep the defaults of a new BasicCamera.
bool CommonWorkspaceCamera::LoadOldCameraArray()
{
    std::vector<OldCameraData> old;
    if (!Ky::LoadBoostXmlArchive(m_path, [&](boost::archive::xml_wiarchive& ar) {
            ar >> boost::serialization::make_nvp("m_arrayCamera", old);
        }))
        return false;
    std::vector<std::shared_ptr<CameraData>> cameras;
    for (const OldCameraData& record : old) {
        auto camera = std::make_shared<BasicCamera>();
        camera->dScale = record.dScale;
        camera->matrix = record.matrix;
        camera->sName = record.sName;
        cameras.push_back(std::move(camera));
    }
    m_arrayCamera = std::move(cameras);
    return true;
}

bool CommonWorkspaceCamera::Save()
{
    if (m_bKeepUnread) {
        std::error_code error;
        // Writing goes on if KeepUnreadFile succeeds or the file no longer exists. Otherwise Save
        // gives up with the flag still set, so the next call tries again and the old contents are
        // not overwritten.
        if (!Ky::KeepUnreadFile(m_path) && std::filesystem::exists(std::filesystem::path(m_path), error)) return false;
        m_bKeepUnread = false;
    }
    return Ky::SaveBoostXmlArchive(m_path, [&](boost::archive::xml_woarchive& ar) {
        ar << boost::serialization::make_nvp(
            "m_arrayCamera", static_cast<const std::vector<std::shared_ptr<CameraData>>&>(m_arrayCamera));
    });
}

}  // namespace KyUI
