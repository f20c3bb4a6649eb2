#pragma once
// "軌跡表示": one check line per move line of an instance, giving the line's vector; OK shows the checked lines and
// hides the others.
#include <afxwin.h>

#include <boost/intrusive_ptr.hpp>

#include "merovant/BOMInstance.h"

class PartsLocusDialog : public CDialogEx {
public:
    enum : UINT { IDD = 324, IDC_LOCUS_LIST = 1017 };

    explicit PartsLocusDialog(boost::intrusive_ptr<BOMInstance> instance);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CCheckListBox& GetList() { return m_list; }
    // "X軸方向:%8.3lf / Y軸方向:%8.3lf / Z軸方向:%8.3lf" of a line's last point minus its first.
    static CString FormatVector(const Ky::KymPolyline& line);

private:
    CCheckListBox m_list;
    boost::intrusive_ptr<BOMInstance> m_instance;
};
