#include "merovant/PartsLocusDialog.h"

namespace {

KyDialogTemplate LocusTemplate()
{
    using namespace KyDlg;
    const DWORD list = LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    return KyDialogTemplate(
        Text(L"Trajectory", L"軌跡表示"), DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
        Column({List(PartsLocusDialog::IDC_LOCUS_LIST, list).MinSize(241, 138).Stretched(), Buttons({IDOK, IDCANCEL})}),
        255, 176);
}
KY_REGISTER_DIALOG_TEMPLATE(PartsLocusDialog::IDD, LocusTemplate);

}  // namespace

PartsLocusDialog::PartsLocusDialog(boost::intrusive_ptr<BOMInstance> instance)
    : CDialogEx(IDD, nullptr), m_instance(std::move(instance))
{
}

void PartsLocusDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOCUS_LIST, m_list);
}

CString PartsLocusDialog::FormatVector(const Ky::KymPolyline& line)
{
    const std::vector<ON_3dPoint>& points = line.GetPoints();
    const ON_3dVector v = points.empty() ? ON_3dVector(0, 0, 0) : points.back() - points.front();
    CString text;
    text.Format(L"X軸方向:%8.3lf / Y軸方向:%8.3lf / Z軸方向:%8.3lf", v.x, v.y, v.z);
    return text;
}

BOOL PartsLocusDialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (!m_instance) return TRUE;
    // Not sorted: item i is move line i.
    for (const auto& line : m_instance->GetMoveLines()) {
        const int item = m_list.AddString(FormatVector(*line));
        m_list.SetCheck(item, line->IsVisible() ? 1 : 0);
    }
    if (m_list.GetCount() > 0) m_list.SetItemHeight(0, 18);
    return TRUE;
}

void PartsLocusDialog::OnOK()
{
    if (m_instance && m_list.GetCount() > 0) {
        auto& lines = m_instance->GetModifiableMoveLines();
        for (int i = 0; i < m_list.GetCount() && i < static_cast<int>(lines.size()); ++i)
            lines[static_cast<std::size_t>(i)]->SetVisible(m_list.GetCheck(i) != 0);
    }
    CDialogEx::OnOK();
}
