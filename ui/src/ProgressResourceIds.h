#pragma once
// Resource ids of the progress dialogs and the visible-mesh collection.
#define IDD_KYUI_PROGRESS 155
#define IDD_KYUI_PROGRESS_LOG 156
#define IDC_KYUI_PROGRESS_STOP 2030
#define IDC_KYUI_PROGRESS_BAR 2046
#define IDC_KYUI_PROGRESS_STATUS 2047
#define IDS_KYUI_ABORTING 2098
#define IDS_KYUI_GENERATING_MESH 2101
#define IDS_KYUI_GENERATING_UV_CURVES 2102
