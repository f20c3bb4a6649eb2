#pragma once
// EditLabelDialog: one line of text (a balloon's number, an attribute's name or value) under a caption of the caller's.
#include <afxwin.h>

#include <string>

#include "merovant/Resource.h"

class EditLabelDialog : public CDialogEx {
public:
    enum { IDD = IDD_EDIT_LABEL };

    EditLabelDialog();

    CString m_text;
    std::wstring m_title;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
