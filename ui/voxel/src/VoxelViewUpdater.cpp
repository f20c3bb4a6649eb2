// VoxelDialog::ViewUpdater: the dialog's settings as one model drawer's colour tables and segment border.
#include <memory>

#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvView.h"
#include "kyui/SegmentDataDialog.h"
#include "kyui/VoxelColorTables.h"
#include "kyui/VoxelDialog.h"

namespace KyUI {

// The drawer is taken from the view here and kept, so `view` must not be null, while a null drawer
// only makes the updates below answer false.
VoxelDialog::ViewUpdater::ViewUpdater(Ky::KyvView* view) : m_pDrawer(view->GetModelDrawer()), m_views{view} {}

bool VoxelDialog::ViewUpdater::OnUpdateVolumeColor()
{
    if (!m_pDialog || !m_pDrawer) return false;
    VoxelDialog& dialog = *m_pDialog;
    PresetData settings;
    try {
        // This comes before the map pointer is copied into the settings, so the table is made from
        // the map as it stands after the call.
        if (!dialog.bCheckV && !dialog.bCheckG) dialog.InitializeColorMap();
        dialog.GetDisplayFields(settings);
    } catch (const std::exception&) {
        return false;
    }
    settings.pColorMap = dialog.m_pColorMap;
    auto table = std::make_unique<VoxelColorTable>();
    // The table is built completely before the drawer is touched; when that fails, the drawer
    // keeps the table it had.
    if (!MakeVolumeColorTable(settings, *table)) return false;
    m_pDrawer->SetVolumeColorTable(*table);
    return true;
}

bool VoxelDialog::ViewUpdater::OnUpdateSegmentColor()
{
    // Without a segment list there are no segments to show.
    SegmentDataDialog* list = m_pDialog ? m_pDialog->m_pSegmentDataDialog : nullptr;
    if (!list || !m_pDrawer) return false;
    std::vector<SegmentData> segments;
    list->GetSegmentItems(segments);
    auto selected = std::make_unique<SegmentFlags>();
    list->GetSegmentSelectedAry(*selected);
    auto table = std::make_unique<VoxelColorTable>();
    MakeSegmentColorTable(segments, *selected, m_pDialog->m_btnColorPicked.m_clrSelected, *table);
    m_pDrawer->SetSegmentColorTable(*table);
    return true;
}

bool VoxelDialog::ViewUpdater::OnUpdateSegmentBorder()
{
    SegmentDataDialog* list = m_pDialog ? m_pDialog->m_pSegmentDataDialog : nullptr;
    if (!list || !m_pDrawer) return false;
    unsigned long colour = 0;
    int alpha = 0;
    int width = 0;
    list->GetSegmentBorderInfo(colour, alpha, width);
    m_pDrawer->SetVoxelSegmentBorderWidth(static_cast<double>(width));
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red; it carries no alpha, which
    // is why alpha comes from the list as a separate number.
    m_pDrawer->SetVoxelSegmentBorderColor(ON_Color(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha));
    return true;
}

}  // namespace KyUI
