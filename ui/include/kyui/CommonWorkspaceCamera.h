#pragma once
// KyUI::CommonWorkspaceCamera: the user's camera list and its XML file ("CameraPreset.xml" in the program).
#include <memory>
#include <string>
#include <vector>

namespace KyUI {

class CameraData;

class CommonWorkspaceCamera {
public:
    explicit CommonWorkspaceCamera(std::wstring path) : m_path(std::move(path)) {}
    CommonWorkspaceCamera(const CommonWorkspaceCamera&) = default;
    CommonWorkspaceCamera& operator=(const CommonWorkspaceCamera&) = default;
    virtual ~CommonWorkspaceCamera() = default;

    void AddData(std::shared_ptr<CameraData> camera) { m_arrayCamera.push_back(std::move(camera)); }
    void InsertData(std::size_t index, std::shared_ptr<CameraData> camera);
    void RemoveData(std::size_t index);
    void SetNthData(std::size_t index, std::shared_ptr<CameraData> camera)
    {
        m_arrayCamera.at(index) = std::move(camera);
    }
    std::shared_ptr<CameraData> GetNthData(std::size_t index) const { return m_arrayCamera.at(index); }
    void SetData(const std::vector<std::shared_ptr<CameraData>>& cameras) { m_arrayCamera = cameras; }
    void ClearData() { m_arrayCamera.clear(); }
    std::size_t GetCount() const { return m_arrayCamera.size(); }
    const std::vector<std::shared_ptr<CameraData>>& GetData() const { return m_arrayCamera; }
    const std::wstring& GetPath() const { return m_path; }

    // Empties the list and reads the file, in the current form or else the older one; false, empty, when
    // neither reads. A file that is there but unreadable is kept aside (".unread") before the next Save.
    virtual bool Load();
    // Writes the list (through a temporary file); false when it cannot be written.
    virtual bool Save();

private:
    bool LoadOldCameraArray();

    std::vector<std::shared_ptr<CameraData>> m_arrayCamera;
    std::wstring m_path;
    bool m_bKeepUnread = false;
};

}  // namespace KyUI
