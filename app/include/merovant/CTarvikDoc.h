#pragma once
// CTarvikDoc: one assembly loaded from a parts list and a placement file (or imported from a 3dm model), its model,
// its placement records and the tables that tie model instances to the ids of those files.
#include <kyrender/KywDocument.h>

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ky {
class KymInstance;
}
class C3DPlaceData;

class CTarvikDoc : public Ky::KywDocument {
    DECLARE_DYNCREATE(CTarvikDoc)

public:
    using InstanceList = std::vector<boost::intrusive_ptr<Ky::KymInstance>>;
    using InstancesByPartsEntry = std::map<std::wstring, InstanceList>;
    using InstancesById = std::map<std::wstring, boost::intrusive_ptr<Ky::KymInstance>>;
    using PlaceDataList = std::vector<std::shared_ptr<C3DPlaceData>>;

    CTarvikDoc();
    ~CTarvikDoc() override;

    // Empties the four lookup tables; the records and the paths stay.
    void ResetLookups();
    // Replace a forward table and set its reverse entries (instance to id), overwriting existing ones.
    void SetInstancesByPartsEntry(const InstancesByPartsEntry& map);
    void SetInstancesById(const InstancesById& map);
    const InstancesByPartsEntry& GetInstancesByPartsEntry() const { return m_instancesByPartsEntry; }
    const InstancesById& GetInstancesById() const { return m_instancesById; }
    const std::map<Ky::KymInstance*, std::wstring>& GetPartsEntryOfInstance() const { return m_partsEntryOfInstance; }
    const std::map<Ky::KymInstance*, std::wstring>& GetIdOfInstance() const { return m_idOfInstance; }

    // Rebuilds the records from the model before a save: the other records in their order with the instances'
    // current transforms, then each instance's applied move lines, then the other two-point lines of the work body.
    void UpdatePlaceDataFromModel();

    const PlaceDataList& GetPlaceData() const { return m_placeData; }
    void SetPlaceData(PlaceDataList records) { m_placeData = std::move(records); }
    const std::wstring& GetPartsListPath() const { return m_strPartsListPath; }
    void SetPartsListPath(const std::wstring& path) { m_strPartsListPath = path; }
    const std::wstring& GetPlaceInfoPath() const { return m_strPlaceInfoPath; }
    void SetPlaceInfoPath(const std::wstring& path) { m_strPlaceInfoPath = path; }

protected:
    // Saving the parts data (32798 to the document's paths, 32823 under new names).
    afx_msg void OnSavePartsData();
    afx_msg void OnUpdateSavePartsData(CCmdUI* pCmdUI);
    afx_msg void OnSavePartsDataAs();
    afx_msg void OnUpdateSavePartsDataAs(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    InstancesByPartsEntry m_instancesByPartsEntry;
    InstancesById m_instancesById;
    std::map<Ky::KymInstance*, std::wstring> m_partsEntryOfInstance;
    std::map<Ky::KymInstance*, std::wstring> m_idOfInstance;
    PlaceDataList m_placeData;
    std::wstring m_strPartsListPath;
    std::wstring m_strPlaceInfoPath;
};
