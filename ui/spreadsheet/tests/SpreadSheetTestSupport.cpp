/*
 * Drives a real spreadsheet dialog for the grid tests: CSV text is written to a temporary file,
 * loaded into a model and handed to the dialog, and input then goes to the grid's Qt widget. SetUp
 * must have built the parent window and the dialog before a helper is used, and a model must be
 * shown before cells are looked up or clicked. The input helpers pump events before they return,
 * so a test can read the grid or its filter popup straight afterwards.
 */
#include "SpreadSheetTestSupport.h"

#include <QListWidget>

#include <fstream>

namespace KySheetTest {

using namespace KyUI;
using KyUITest::Pump;

std::wstring WriteCsv(const KyTest::TempDir& dir, const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = dir / name;
    // Binary mode keeps line ends as the test wrote them, which matters for the CR LF cases. The
    // stream is closed on return, before the caller can open the file.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path.wstring();
}

void DialogTest::SetUp()
{
    WindowTest::SetUp();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Spreadsheet", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 420), nullptr, 0));
    dialog = std::make_unique<SpreadSheetDialog>(&parent);
    ASSERT_TRUE(dialog->Create(SpreadSheetDialog::IDD, &parent));
    dialog->MoveWindow(0, 0, 640, 420);
    dialog->ShowWindow(SW_SHOW);
    Pump();
}

void DialogTest::TearDown()
{
    // The dialog goes before its parent: destroying the parent first would destroy the child's
    // window while the dialog object still stood.
    dialog.reset();
    if (parent.m_hWnd) parent.DestroyWindow();
    WindowTest::TearDown();
}

std::shared_ptr<RecordingModel> DialogTest::Show(const std::string& csv)
{
    // The running number lets one test show several sheets without overwriting an earlier file.
    auto model = std::make_shared<RecordingModel>(WriteCsv(tmp, "sheet" + std::to_string(files++) + ".csv", csv));
    ShowModel(model);
    return model;
}

void DialogTest::ShowModel(std::shared_ptr<SpreadSheetModel> model)
{
    dialog->Initialize(std::move(model));
    Grid().SetFocus();
    Pump();
}

QPoint DialogTest::CellCenter(int gridRow, int col)
{
    CRect rc;
    EXPECT_TRUE(Grid().GetCellRect(gridRow, col, rc));
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

QPoint DialogTest::HeaderTextPoint(int col)
{
    CRect rc;
    EXPECT_TRUE(Grid().GetCellRect(0, col, rc));
    return QPoint(rc.left + 6, (rc.top + rc.bottom) / 2);
}

void DialogTest::Click(QPoint at, Qt::KeyboardModifiers modifiers)
{
    KyUITest::Press(GridWidget(), at, Qt::LeftButton, modifiers);
    Pump();
}

void DialogTest::DoubleClick(QPoint at)
{
    // Supplies the ordinary click that comes before a double click; the double-click event and its
    // release are then sent directly.
    Click(at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(GridWidget()->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(GridWidget(), &dbl);
    // The button state is NoButton because it describes the buttons still held after the release.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(GridWidget()->mapToGlobal(at)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(GridWidget(), &up);
    Pump();
}

std::vector<std::wstring> DialogTest::Column(int col)
{
    std::vector<std::wstring> texts;
    // Starts at grid row 0, so the first text is the header's.
    for (int row = 0; row < Grid().RowCountGet(); row++) texts.push_back(Grid().GetValue(row, col));
    return texts;
}

std::vector<std::wstring> DialogTest::PopupTexts()
{
    std::vector<std::wstring> texts;
    CCheckListBox* popup = Grid().GetFilterPopup();
    // A closed popup and a popup without items both give an empty list.
    if (!popup) return texts;
    for (int i = 0; i < popup->GetCount(); i++) {
        CString text;
        popup->GetText(i, text);
        texts.emplace_back(text.GetString());
    }
    return texts;
}

std::vector<int> DialogTest::PopupChecks()
{
    std::vector<int> checks;
    CCheckListBox* popup = Grid().GetFilterPopup();
    if (!popup) return checks;
    for (int i = 0; i < popup->GetCount(); i++) checks.push_back(popup->GetCheck(i));
    return checks;
}

void DialogTest::Toggle(int item)
{
    CCheckListBox* popup = Grid().GetFilterPopup();
    ASSERT_NE(popup, nullptr);
    auto* list = qobject_cast<QListWidget*>(popup->KyWidget());
    ASSERT_NE(list, nullptr);
    // Kept to prove that the key press reached the item; an ignored key would otherwise go
    // unnoticed.
    const int before = popup->GetCheck(item);
    list->setFocus();
    list->setCurrentRow(item);
    KyUITest::Key(list, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    Pump();
    // Checked before the old pointer is used again, since the popup may have closed while events
    // were pumped.
    ASSERT_NE(Grid().GetFilterPopup(), nullptr);
    ASSERT_NE(popup->GetCheck(item), before) << "the space bar toggles the current item";
}

}  // namespace KySheetTest
