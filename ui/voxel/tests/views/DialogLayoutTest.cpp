// The layout of the segment list and the voxel dialog in the pane, in English and Japanese: no two visible
// controls overlap, each lies inside its dialog and inside or outside each group box (below its title), texts
// fit their controls; at the size the pane's host gives, at the template's size, at the least size and larger.
// And the segment list's first-start column widths fit the titles (with the sort arrow) and the widest cells.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QWidget>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VoxelDialogFrame.h"
#include "afxwin/DialogTemplate.h"
#include "kyfoundation/RegistryUtil.h"
#include "kywin32/StringTable.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace dialog_layout_test {

using KyUI::SegmentDataDialog;
using Segment = KyUI::VoxelDialog::SegmentData;

struct Placed {
    int id = 0;
    CRect rect;
    bool group = false;
    QWidget* widget = nullptr;
    QString text;
};

std::vector<Placed> VisibleControls(CWnd& dialog)
{
    std::vector<Placed> controls;
    for (CWnd* c = dialog.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (!c->IsWindowVisible()) continue;
        Placed p;
        p.id = c->GetDlgCtrlID();
        c->GetWindowRect(&p.rect);
        dialog.ScreenToClient(&p.rect);
        p.group = c->IsKindOf(RUNTIME_CLASS(CButton)) && (c->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX;
        p.widget = c->KyWidget();
        CString text;
        c->GetWindowText(text);
        p.text = QString::fromWCharArray(text.GetString()).remove(QLatin1Char('&'));
        controls.push_back(p);
    }
    return controls;
}

// The width a control's text needs, or 0 where it is not measured (edits, lists, pictures).
int TextNeed(const Placed& p)
{
    if (p.text.isEmpty() || !p.widget) return 0;
    if (qobject_cast<QCheckBox*>(p.widget) || qobject_cast<QRadioButton*>(p.widget))
        return p.widget->sizeHint().width();
    if (qobject_cast<QLabel*>(p.widget) || qobject_cast<QPushButton*>(p.widget) || qobject_cast<QGroupBox*>(p.widget))
        return QFontMetrics(p.widget->font()).horizontalAdvance(p.text);
    return 0;
}

std::string Describe(const Placed& p)
{
    std::ostringstream s;
    s << p.id << " \"" << p.text.toStdString() << "\" (" << p.rect.left << "," << p.rect.top << " " << p.rect.Width()
      << "x" << p.rect.Height() << ")";
    return s.str();
}

// Every fault of the placement of the dialog's visible controls, one line each.
std::vector<std::string> LayoutFaults(CWnd& dialog)
{
    std::vector<std::string> faults;
    CRect client;
    dialog.GetClientRect(&client);
    const std::vector<Placed> controls = VisibleControls(dialog);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Placed& a = controls[i];
        if (a.rect.Width() <= 0 || a.rect.Height() <= 0) faults.push_back(Describe(a) + " has no size");
        CRect inside;
        if (!inside.IntersectRect(&a.rect, &client) || inside != a.rect)
            faults.push_back(Describe(a) + " reaches out of the dialog");
        if (const int need = TextNeed(a); need > a.rect.Width())
            faults.push_back(Describe(a) + " is too narrow for its text (" + std::to_string(need) + ")");
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Placed& b = controls[j];
            CRect common;
            if (!common.IntersectRect(&a.rect, &b.rect)) continue;
            if (!a.group && !b.group) {
                faults.push_back(Describe(a) + " overlaps " + Describe(b));
                continue;
            }
            // A group box frames the controls it meets: they lie within its frame, below its title.
            const Placed& box = a.group && !(b.group && b.rect.Width() > a.rect.Width()) ? a : b;
            const Placed& framed = &box == &a ? b : a;
            const int title = QFontMetrics(box.widget->font()).height();
            const CRect& r = framed.rect;
            if (r.left <= box.rect.left || r.right >= box.rect.right || r.bottom >= box.rect.bottom ||
                r.top < box.rect.top + title)
                faults.push_back(Describe(framed) + " crosses the frame or title of " + Describe(box));
        }
    }
    return faults;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) all += "  " + line + "\n";
    return all;
}

class DialogLayoutTest : public KyVoxelDialogTest::DialogSuite {
protected:
    void TearDown() override
    {
        DialogSuite::TearDown();
        Ky::RegistryUtil::Clear(L"SegmentDataDialog");
    }
    // The dialogs anew in a language, the segment list at its first start.
    static void MakeIn(LANGID language)
    {
        f().DropDialogs();
        SetThreadUILanguage(language);
        Ky::RegistryUtil::Clear(L"SegmentDataDialog");
        f().MakeDialogs();
    }
    static CListCtrl& List() { return const_cast<CListCtrl&>(f().segments->GetListCtrl()); }
};

TEST_F(DialogLayoutTest, NoControlsOverlapAndTextsFitAtEverySize)
{
    for (const LANGID language : {kywin32::kLangEnglish, kywin32::kLangJapanese}) {
        MakeIn(language);
        struct Shown {
            const char* name;
            CWnd* dialog;
            CSize templ;
        };
        const Shown dialogs[] = {
            {"segment list", f().segments, CSize(190, 144)},
            {"voxel dialog", f().dialog.get(), CSize(190, 0)},
        };
        for (const Shown& d : dialogs) {
            QWidget* w = d.dialog->KyWidget();
            const QSize given = w->size();
            const QSize least = w->layout()->minimumSize();
            struct Size {
                const char* name;
                QSize size;
            };
            std::vector<Size> sizes = {{"as the host gave it", given}, {"larger", given + QSize(120, 160)}};
            if (d.templ.cx > 0) {
                // Without a height, the template's width at the height given.
                const CSize px = KyDialogUnitsToPixels(w, d.templ.cx, d.templ.cy);
                sizes.push_back(
                    {"at the template's size",
                     QSize(static_cast<int>(px.cx), d.templ.cy > 0 ? static_cast<int>(px.cy) : given.height())});
                sizes.push_back({"at the least size", least});
            }
            for (const Size& s : sizes) {
                SCOPED_TRACE(std::string(d.name) +
                             (language == kywin32::kLangJapanese ? ", Japanese, " : ", English, ") + s.name);
                d.dialog->SetWindowPos(nullptr, 0, 0, s.size.width(), s.size.height(), SWP_NOMOVE | SWP_NOZORDER);
                KyInteractionTest::Pump(0);
                const std::vector<std::string> faults = LayoutFaults(*d.dialog);
                EXPECT_TRUE(faults.empty()) << s.size.width() << "x" << s.size.height() << ":\n" << Lines(faults);
            }
            d.dialog->SetWindowPos(nullptr, 0, 0, given.width(), given.height(), SWP_NOMOVE | SWP_NOZORDER);
        }
    }
}

TEST_F(DialogLayoutTest, DialogsStartAtTheirTemplatesWidthAndFitThePane)
{
    // Made anew in the pane: no wider than the template, not widened by the controls' own preferred widths, so
    // that the pane keeps the width it is given (the dialogs take the pane's width).
    struct Case {
        const char* name;
        int templ;  // width in dialog units
        std::function<std::unique_ptr<CDialog>(CWnd*)> make;
    };
    const Case cases[] = {
        {"segment list", 190,
         [](CWnd* pane) {
             auto d = std::make_unique<SegmentDataDialog>(pane);
             d->Create(SegmentDataDialog::IDD, pane);
             return std::unique_ptr<CDialog>(std::move(d));
         }},
        {"voxel dialog", 190,
         [](CWnd* pane) {
             auto d = std::make_unique<KyVoxelDialogTest::Dialog>(pane);
             d->Create(KyUI::VoxelDialog::IDD, pane);
             return std::unique_ptr<CDialog>(std::move(d));
         }},
    };
    for (const LANGID language : {kywin32::kLangEnglish, kywin32::kLangJapanese}) {
        MakeIn(language);
        CRect pane;
        f().pane->GetClientRect(&pane);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == kywin32::kLangJapanese ? ", Japanese" : ", English"));
            std::unique_ptr<CDialog> dialog = c.make(f().pane);
            ASSERT_TRUE(dialog->m_hWnd);
            QWidget* w = dialog->KyWidget();
            const int templ = static_cast<int>(KyDialogUnitsToPixels(w, c.templ, 0).cx);
            EXPECT_LE(w->width(), templ);
            EXPECT_LE(w->width(), pane.Width());
            EXPECT_LE(w->minimumSizeHint().width(), templ);
            dialog->DestroyWindow();
        }
        // The pane keeps its width, and the dialogs it holds fill it without reaching beyond it.
        CRect bar;
        f().pane->GetWindowRect(&bar);
        EXPECT_LE(bar.Width(), KyVoxelDialogTest::VoxelDialogFrame::kPaneWidth);
        for (CWnd* shown : {static_cast<CWnd*>(f().dialog.get()), static_cast<CWnd*>(f().segments)}) {
            CRect r;
            shown->GetWindowRect(&r);
            EXPECT_EQ(r.Width(), pane.Width()) << shown->GetDlgCtrlID();
        }
    }
}

TEST_F(DialogLayoutTest, FirstStartColumnsFitTheirTitlesWithTheSortArrowAndTheWidestCells)
{
    // The widest texts of each column: five digits, display codes with an opacity, five full-width characters.
    auto record = [](unsigned short id, const wchar_t* name, int display, int opacity, bool lock) {
        Segment s;
        s.id = id;
        s.name = name;
        s.display_type = static_cast<unsigned char>(display);
        s.opacity_type = 1;
        s.opacity = static_cast<unsigned char>(opacity);
        s.lock = lock;
        return s;
    };
    KyUI::VoxelDialog::PresetData preset;
    preset.segments = {record(65535, L"あいうえお", 1, 100, false), record(10000, L"中心の立方", 0, 100, true),
                       record(88, L"WWWWW", 2, 0, false)};
    for (const LANGID language : {kywin32::kLangEnglish, kywin32::kLangJapanese}) {
        SCOPED_TRACE(language == kywin32::kLangJapanese ? "Japanese" : "English");
        MakeIn(language);
        f().segments->SetParameter(preset);
        f().segments->VisualizeLockColumn(true);
        KyInteractionTest::Pump(0);
        CListCtrl& list = List();
        auto& sortable = static_cast<CMFCListCtrl&>(list);
        auto* header = static_cast<QHeaderView*>(list.GetHeaderCtrl()->KyWidget());
        for (int column = 0; column < 5; ++column) {
            SCOPED_TRACE(column);
            const int width = list.GetColumnWidth(column);
            // What the list itself needs for the cells in view.
            list.SetColumnWidth(column, LVSCW_AUTOSIZE);
            EXPECT_GE(width, list.GetColumnWidth(column));
            list.SetColumnWidth(column, width);
            // The title beside the sort arrow: the style's place for it (the header elides a longer one) holds it.
            sortable.SetSortColumn(column, TRUE);
            QStyleOptionHeader option;
            option.initFrom(header);
            option.state |= QStyle::State_Horizontal;
            option.rect = QRect(0, 0, width, header->height());
            option.sortIndicator = QStyleOptionHeader::SortUp;
            const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
            const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(label.width(), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
        }
    }
}

}  // namespace dialog_layout_test
