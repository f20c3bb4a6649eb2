// One language in a whole run of the program: the main window with each menu open, each dialog, message box and file
// dialog and the status line are shown on the sample in C.UTF-8 and in ja_JP.UTF-8; their texts are compared and
// their pictures kept under build/screenshots.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <afxwin.h>
#include <kyrender/KycPickFilter.h>
#include <kyrender/KyvSelectionInfo.h>
#include <kyrender/KyvView.h>
#include <kywin32/MessageBox.h>

#include <X11/keysym.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <typeinfo>

#include "RealInput.h"
#include "RenderTestSupport.h"
#include "ToolView.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "merovant/BOMInstance.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/CMainFrame.h"
#include "merovant/CommandResource.h"
#include "merovant/Import3DMCommand.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/PlaceData.h"
#include "merovant/Resource.h"

using namespace AppTest;
namespace fs = std::filesystem;

namespace {

CTarvikView* ShownView()
{
    return dynamic_cast<CTarvikView*>(GetActiveKyvView());
}
CTarvikDoc* ShownDoc()
{
    return ShownView() ? dynamic_cast<CTarvikDoc*>(ShownView()->GetDocument()) : nullptr;
}

fs::path DumpFolder()
{
    return std::getenv("KY_WINDOW_DUMP") ? fs::path(std::getenv("KY_WINDOW_DUMP")) : fs::path();
}

// The user-facing texts of a window: its title, labels, buttons, group titles, tabs, list rows and column titles.
void CollectTexts(QWidget* widget, std::vector<QString>& out)
{
    if (!widget) return;
    if (widget->isWindow() && !widget->windowTitle().isEmpty()) out.push_back(widget->windowTitle());
    if (auto* label = qobject_cast<QLabel*>(widget)) out.push_back(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) out.push_back(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) out.push_back(group->title());
    if (auto* tabs = qobject_cast<QTabBar*>(widget))
        for (int i = 0; i < tabs->count(); ++i) out.push_back(tabs->tabText(i));
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i));
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
        QAbstractItemModel* model = view->model();
        for (int c = 0; c < model->columnCount(); ++c) out.push_back(model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model->rowCount() && r < 40; ++r) out.push_back(model->index(r, 0).data().toString());
    }
    if (auto* bar = qobject_cast<QMenuBar*>(widget))
        for (QAction* a : bar->actions()) out.push_back(a->text());
    for (QObject* child : widget->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) CollectTexts(w, out);
}

QString g_dataFolder;

// The window's texts into the dump, one "name<TAB>text" line each (the run's own folders left out), and its picture
// as name.png; a menu's picture is the whole screen's and its texts are the main window's.
void Record(const std::string& name, QWidget* window, bool wholeScreen = false)
{
    const fs::path folder = DumpFolder();
    std::vector<QString> texts;
    if (!wholeScreen) CollectTexts(window, texts);
    std::ofstream dump(folder / "texts.txt", std::ios::app | std::ios::binary);
    for (QString text : texts) {
        if (!g_dataFolder.isEmpty()) text.replace(g_dataFolder, QStringLiteral("<data>"));
        // The private folders of each run (the file dialogs' desktop) differ by name only.
        text.replace(QRegularExpression(QStringLiteral("/tmp/kytest-[A-Za-z0-9]+")), QStringLiteral("<tmp>"));
        if (!text.trimmed().isEmpty()) dump << name << '\t' << text.simplified().toStdString() << '\n';
    }
    Pump(150);
    const QPixmap picture = wholeScreen || !window ? QGuiApplication::primaryScreen()->grabWindow(0)
                                                   : QGuiApplication::primaryScreen()->grabWindow(window->winId());
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / (name + ".png")).string()))) << name;
}

void RecordMenuItems(const std::string& name, QMenu* menu)
{
    std::ofstream dump(DumpFolder() / "texts.txt", std::ios::app | std::ios::binary);
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) dump << name << '\t' << a->text().simplified().toStdString() << '\n';
}

// The next dialog that opens, of the class named, is recorded, `inside` runs on it (to open a dialog of its own) and
// it is cancelled.
void RecordNextDialog(const std::string& name, const std::string& dialogClass,
                      std::function<void(CDialog&)> inside = nullptr)
{
    KyQueueDialogAnswer([name, dialogClass, inside](CDialog& d) {
        EXPECT_NE(std::string(typeid(d).name()).find(dialogClass), std::string::npos)
            << name << ": " << typeid(d).name();
        Pump(200);
        Record(name, d.KyWidget() ? d.KyWidget()->window() : nullptr);
        if (inside) inside(d);
        d.EndDialog(IDCANCEL);
    });
}

void Send(CWnd* target, UINT id)
{
    target->SendMessage(WM_COMMAND, id, 0);
    Pump(100);
}

// The next real message box: recorded, then answered with its first button (Yes, OK) or its last (No, Cancel).
void RecordNextMessageBox(const std::string& name, bool& seen, bool first)
{
    QTimer::singleShot(300, [name, &seen, first] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                seen = true;
                Record(name, box);
                (first ? box->buttons().front() : box->buttons().back())->click();
                return;
            }
    });
}

// The next file dialog, shown for real: recorded, then cancelled.
void RecordNextFileDialog(const std::string& name, bool& seen)
{
    QTimer::singleShot(500, [name, &seen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* files = qobject_cast<QFileDialog*>(w); files && files->isVisible()) {
                seen = true;
                Record(name, files);
                files->reject();
                return;
            }
    });
}

// The texts of each window in one locale's dump.
std::map<std::string, std::vector<std::string>> ReadDump(const fs::path& folder)
{
    std::map<std::string, std::vector<std::string>> windows;
    std::ifstream in(folder / "texts.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) windows[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return windows;
}

// Kana or kanji in UTF-8: three-byte sequences starting E3 to E9.
bool HasJapanese(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0xE3 && c <= 0xE9) return true;
    return false;
}

bool LocaleAvailable(const char* name)
{
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    const bool ok = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, saved.c_str());
    return ok;
}

}  // namespace

TEST(Windows, EveryWindowOfARunShowsItsOneLanguageInEveryLocale)
{
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X server";
    if (!LocaleAvailable("ja_JP.UTF-8")) GTEST_SKIP() << "ja_JP.UTF-8 is not installed (build.sh makes it)";
    // Real clicks open the menus: on an X server of the test's own, where no other test's window takes them.
    KyTest::PrivateXServer server;
    if (server.Display().empty()) GTEST_SKIP() << "no X server of its own (Xvfb)";
    const fs::path top = fs::path(KY_SCREENSHOT_DIR);
    for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        fs::remove_all(top / locale);
        fs::create_directories(top / locale);
        RunChild("WindowsChild.ShowEveryWindow", {{"DISPLAY", server.Display()},
                                                  {"LC_ALL", locale},
                                                  {"LANG", locale},
                                                  {"LANGUAGE", ""},
                                                  {"KY_WINDOW_DUMP", (top / locale).string()}});
    }
    const auto english = ReadDump(top / "C.UTF-8");
    const auto japanese = ReadDump(top / "ja_JP.UTF-8");
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(english.size(), japanese.size());
    for (const auto& [window, texts] : english) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(japanese.count(window));
        // The program's menus have only their Japanese texts: a run in English has Japanese windows throughout.
        EXPECT_EQ(texts, japanese.at(window)) << "every window of the run shows the run's one language";
        EXPECT_TRUE(std::any_of(japanese.at(window).begin(), japanese.at(window).end(), HasJapanese))
            << "in Japanese the window has Japanese texts";
    }
}

APP_CHILD_TEST(WindowsChild, ShowEveryWindow)
{
    ASSERT_FALSE(DumpFolder().empty());
    KyTest::TempDir tmp;
    g_dataFolder = QString::fromStdString(tmp.Path().string());
    ASSERT_TRUE(StartApp({}));
    ASSERT_TRUE(RealInput::Available());
    KyRenderTest::HoldXPointer();
    Import3DMCommand command(fs::path(KY_SAMPLE_3DM).wstring(), (tmp / "A").wstring());
    command.DoCommand();
    ASSERT_EQ(command.GetError(), L"");
    ASSERT_NE(ShownView(), nullptr);
    // The first part gets two moves, for its trajectory.
    std::string partId;
    for (const auto& record : ShownDoc()->GetPlaceData())
        if (record && record->GetType() == C3DPlaceData::TYPE_INSTANCE && partId.empty()) {
            const auto& instance = static_cast<C3DPlaceData_Instance&>(*record);
            auto* bom = dynamic_cast<BOMInstance*>(instance.m_pInstance.get());
            if (bom && bom->GetType() == BOMInstance::Part)
                partId = CStringA(instance.m_instanceId.c_str()).GetString();
        }
    std::ofstream(tmp / "A" / "PlaceInfo.csv", std::ios::binary | std::ios::app)
        << "6,1,m1,0,0,0,0,0,0,5,1," << partId << "\r\n6,1,m2,0,0,0,5,0,0,9,1," << partId << "\r\n";
    LoadSavePartsListCommand(true, (tmp / "A" / "PartsList.csv").wstring(), (tmp / "A" / "PlaceInfo.csv").wstring())
        .DoCommand();
    ShownView()->SetAnimateTime(0);
    Pump(500);
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    QWidget* main = frame->KyWidget()->window();

    // The main window, then each of its menus opened by a click on its title.
    Record("main", main);
    auto* bar = qobject_cast<QMenuBar*>(frame->GetMenuBar().KyWidget());
    ASSERT_NE(bar, nullptr);
    int index = 0;
    for (QAction* title : bar->actions()) {
        const std::string name = "main-menu-" + std::to_string(++index);
        ASSERT_TRUE(RealInput::ClickAt(bar->mapToGlobal(bar->actionGeometry(title).center())));
        PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << name;
        RecordMenuItems("main", menu);
        Record(name, main, true);
        RealInput::Key(XK_Escape);
        Pump(100);
        if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    }

    // A part with move lines for the part's own dialogs.
    boost::intrusive_ptr<BOMInstance> part;
    for (const auto& record : ShownDoc()->GetPlaceData())
        if (record && record->GetType() == C3DPlaceData::TYPE_INSTANCE) {
            auto* bom = dynamic_cast<BOMInstance*>(static_cast<C3DPlaceData_Instance&>(*record).m_pInstance.get());
            if (bom && bom->GetType() == BOMInstance::Part && !part) part = bom;
        }
    ASSERT_NE(part, nullptr);

    // The settings, with the editor of a new attribute name opened from them.
    RecordNextDialog("app-settings", "AppSettingDialog", [](CDialog& settings) {
        RecordNextDialog("attribute-name", "EditLabelDialog");
        settings.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADD_TITLE, BN_CLICKED),
                             reinterpret_cast<LPARAM>(settings.GetDlgItem(IDC_ADD_TITLE)->m_hWnd));
        Pump(100);
    });
    Send(frame, ID_APP_SETTING);
    RecordNextDialog("svg-settings", "SvgSettingDialog");
    Send(frame, ID_SVG_SETTING);
    RecordNextDialog("about", "AboutDlg");
    Send(frame, ID_APP_ABOUT);
    bool opened = false, imported = false;
    RecordNextFileDialog("open-parts-list", opened);
    Send(frame, ID_FILE_OPEN_PARTS);
    Pump(800);
    EXPECT_TRUE(opened);
    RecordNextFileDialog("import-3dm", imported);
    Send(frame, ID_FILE_IMPORT_3DM);
    Pump(800);
    EXPECT_TRUE(imported);
    bool savedAs = false, drawn = false;
    RecordNextFileDialog("save-parts-as", savedAs);
    Send(frame, ID_FILE_SAVE_PARTS_AS);
    Pump(800);
    EXPECT_TRUE(savedAs);
    RecordNextFileDialog("export-svg", drawn);
    Send(frame, ID_FILE_EXPORT_SVG);
    Pump(800);
    EXPECT_TRUE(drawn);
    RecordNextDialog("attributes", "AttrSettingDialog");
    GetBOMInstanceTree()->m_popupInstance = part;
    Send(ShownView(), ID_TREE_PROPERTY);
    RecordNextDialog("trajectory", "PartsLocusDialog");
    GetBOMInstanceTree()->m_popupInstance = part;
    Send(ShownView(), ID_TREE_LOCUS);
    // The numeric move asks for a selection first: the part chosen in the tree.
    const auto items = ToolFixture::ItemsOf(ToolFixture::Tree(), part.get());
    if (!items.empty()) ToolFixture::ClickItem(ToolFixture::Tree(), items.front());
    RecordNextDialog("numeric-move", "InputXYZDialog");
    Send(ShownView(), ID_EDIT_NUMERIC_MOVE);

    // The level choice of the move tool: a click on a part inside an assembly, by the user's hand.
    Send(ShownView(), ID_TOOL_MOVE);
    CRect client;
    ShownView()->GetClientRect(&client);
    CPoint at = client.CenterPoint();
    {
        Ky::KycPickFilter filter;
        filter.SetAll(false);
        filter.m_bFace = true;
        filter.m_bMesh = true;
        for (int r = 0; r < 300; r += 8) {
            std::vector<Ky::KyvSelectionInfo> hits;
            const CPoint p(at.x + r, at.y);
            if (ShownView()->PickElements(CRect(p.x, p.y, p.x + 1, p.y + 1), &filter, hits, true, false) &&
                !hits.empty()) {
                at = p;
                break;
            }
        }
    }
    CPoint screen = at;
    ShownView()->ClientToScreen(&screen);
    RecordNextDialog("move-level", "SelectPartsAssyDialog");
    RealInput::ClickAt(QPoint(screen.x, screen.y));
    Pump(300);

    // The balloon tool: its question in a real message box, then the target of a balloon dragged from the part.
    KyInstallMessageBoxDialog();
    bool asked = false;
    RecordNextMessageBox("balloon-question", asked, true);
    Send(ShownView(), ID_TOOL_BALLOON);
    Pump(800);
    EXPECT_TRUE(asked);
    if (ShownView()->GetCurrentTool()) {
        MessageBoxes().answer = IDYES;
        RecordNextDialog("balloon-target", "SelectPartsAssyDialog");
        RealInput::MoveTo(QPoint(screen.x, screen.y));
        RealInput::Press(1);
        RealInput::MoveTo(QPoint(screen.x + 60, screen.y - 60));
        RealInput::MoveTo(QPoint(screen.x + 120, screen.y - 120));
        RealInput::Release(1);
        Pump(300);
        Record("main-balloons", main);
    }
    Send(ShownView(), ID_TOOL_VIEW);
    // What an import left out, on the status line.
    if (const auto leftOut = KyTest::FindTestData("3dm/V4/v4_example_file.3dm")) {
        Import3DMCommand withCurves(leftOut->wstring(), (tmp / "B").wstring());
        withCurves.DoCommand();
        EXPECT_EQ(withCurves.GetError(), L"");
        Pump(300);
        std::ofstream(DumpFolder() / "texts.txt", std::ios::app | std::ios::binary)
            << "status-left-out\t"
            << QString::fromWCharArray(frame->GetStatusBar().GetPaneText(0).GetString()).toStdString() << '\n';
        Record("main-left-out", main);
    }
    // Closing with unsaved changes asks.
    ShownDoc()->SetModifiedFlag(TRUE);
    bool closing = false;
    RecordNextMessageBox("not-saved", closing, false);
    QTimer::singleShot(1200, [] {
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
    });
    frame->SendMessage(WM_CLOSE);
    Pump(200);
    EXPECT_TRUE(closing);
    if (AfxGetMainWnd()) {
        ShownDoc()->SetModifiedFlag(FALSE);
        StopApp();
    }
}
