// The settings dialog and the attribute dialog with its undoable property command, answered by the dialog hooks.
#include <QString>

#include <afxwin.h>
#include <kyfoundation/Strings.h>
#include <kymodel/KymModel.h>

#include <fstream>

#include "AppChild.h"
#include "kytest/TempDir.h"
#include "merovant/AppSettingDialog.h"
#include "merovant/AttrSettingDialog.h"
#include "merovant/BOMInstance.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/CommandResource.h"
#include "merovant/PartsAssy.h"
#include "merovant/PropertyCommand.h"

using namespace AppTest;
namespace fs = std::filesystem;

namespace {

constexpr int kEditLabelText = 1001;

void Click(CDialog& d, int id)
{
    static_cast<CButton*>(d.GetDlgItem(id))->Click();
}
void Ok(CDialog& d)
{
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
void Cancel(CDialog& d)
{
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}
bool Enabled(CDialog& d, int id)
{
    return d.GetDlgItem(id)->IsWindowEnabled() != FALSE;
}
std::wstring ItemText(CDialog& d, int id)
{
    CString text;
    d.GetDlgItemText(id, text);
    return text.GetString();
}
// The next dialog (the label editor) gets `text` and OK; its caption is noted.
void AnswerLabel(const std::wstring& text, std::wstring* caption = nullptr, std::wstring* shown = nullptr)
{
    KyQueueDialogAnswer([=](CDialog& d) {
        if (caption) {
            CString c;
            d.GetWindowText(c);
            *caption = c.GetString();
        }
        if (shown) *shown = ItemText(d, kEditLabelText);
        d.SetDlgItemText(kEditLabelText, text.c_str());
        Ok(d);
    });
}

struct Titles {
    std::vector<std::wstring> items;
    int selected = -1;
};
Titles ListedTitles(CDialog& d)
{
    auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_ATTR_TITLES));
    Titles t;
    for (int i = 0; i < list->GetCount(); ++i) {
        CString s;
        list->GetText(i, s);
        t.items.emplace_back(s.GetString());
    }
    t.selected = list->GetCurSel();
    return t;
}
void Select(CDialog& d, int index)
{
    static_cast<CListBox*>(d.GetDlgItem(IDC_ATTR_TITLES))->SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ATTR_TITLES, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_ATTR_TITLES)->m_hWnd));
}

void SetSettings(const std::wstring& templatePath, std::vector<std::wstring> titles)
{
    AppSetting s = App().GetSettings();
    s.m_template_path = templatePath;
    s.m_dViewRotateStep = 15.0;
    s.m_attr_titles = std::move(titles);
    SetAppSetting(s);
}

INT_PTR RunSettings(std::function<void(CDialog&)> answer)
{
    KyQueueDialogAnswer(std::move(answer));
    AppSettingDialog dialog;
    return dialog.DoModal();
}

}  // namespace

APP_X_TEST(CommandDialog, SettingsDialog)
{
    ASSERT_TRUE(StartApp({}));
    KyTest::TempDir tmp;
    const std::wstring book = (tmp / "book.xlsm").wstring();
    std::ofstream(tmp / "book.xlsm") << "x";

    {
        SCOPED_TRACE("an empty template path: the box set, the path controls off; checking it empties the path");
        SetSettings(L"", {});
        EXPECT_EQ(RunSettings([&](CDialog& d) {
                      EXPECT_EQ(d.IsDlgButtonChecked(IDC_USE_DEFAULT_TEMPLATE), static_cast<UINT>(BST_CHECKED));
                      EXPECT_EQ(ItemText(d, IDC_TEMPLATE_PATH), L"");
                      EXPECT_FALSE(Enabled(d, IDC_TEMPLATE_PATH));
                      EXPECT_FALSE(Enabled(d, IDC_BROWSE_TEMPLATE));
                      Cancel(d);
                  }),
                  IDCANCEL);
        SetSettings(book, {});
        EXPECT_EQ(RunSettings([&](CDialog& d) {
                      EXPECT_EQ(d.IsDlgButtonChecked(IDC_USE_DEFAULT_TEMPLATE), static_cast<UINT>(BST_UNCHECKED));
                      EXPECT_EQ(ItemText(d, IDC_TEMPLATE_PATH), book);
                      EXPECT_TRUE(Enabled(d, IDC_TEMPLATE_PATH));
                      EXPECT_TRUE(Enabled(d, IDC_BROWSE_TEMPLATE));
                      Click(d, IDC_USE_DEFAULT_TEMPLATE);
                      EXPECT_FALSE(Enabled(d, IDC_TEMPLATE_PATH));
                      EXPECT_EQ(ItemText(d, IDC_TEMPLATE_PATH), book);
                      Ok(d);
                  }),
                  IDOK);
        EXPECT_TRUE(App().GetSettings().m_template_path.empty());
    }
    {
        SCOPED_TRACE("browse: template.xlsm proposed in no folder; then the edit's folder and name; the choice taken");
        SetSettings(L"", {});
        const std::wstring other = (tmp / "other.xlsm").wstring();
        std::ofstream(tmp / "other.xlsm") << "y";
        RunSettings([&](CDialog& d) {
            Click(d, IDC_USE_DEFAULT_TEMPLATE);
            KyQueueDialogAnswer([&](CDialog& files) {
                auto& dialog = static_cast<CFileDialog&>(files);
                EXPECT_STREQ(dialog.m_ofn.lpstrFile, L"template.xlsm");
                EXPECT_TRUE(dialog.KyChoose(book.c_str()));
            });
            Click(d, IDC_BROWSE_TEMPLATE);
            EXPECT_EQ(ItemText(d, IDC_TEMPLATE_PATH), book);
            KyQueueDialogAnswer([&](CDialog& files) {
                auto& dialog = static_cast<CFileDialog&>(files);
                EXPECT_EQ(fs::path(dialog.KyInitialFolder().GetString()).lexically_normal(),
                          (tmp.Path() / "").lexically_normal());
                EXPECT_TRUE(dialog.KyChoose(other.c_str()));
            });
            Click(d, IDC_BROWSE_TEMPLATE);
            Ok(d);
        });
        EXPECT_EQ(App().GetSettings().m_template_path, other);
    }
    {
        SCOPED_TRACE("a path that names nothing: message 138, the dialog stays open");
        SetSettings(book, {});
        MessageBoxes().texts.clear();
        bool stayed = false;
        RunSettings([&](CDialog& d) {
            d.SetDlgItemText(IDC_TEMPLATE_PATH, (tmp / "missing.xlsm").wstring().c_str());
            d.SetDlgItemText(IDC_ROTATE_STEP, L"30");
            Ok(d);
            stayed = !d.KyModalDone();
            Cancel(d);
        });
        EXPECT_TRUE(stayed);
        ASSERT_EQ(MessageBoxes().texts.size(), 1u);
        EXPECT_EQ(MessageBoxes().texts[0], Ky::LoadResourceString(IDS_TEMPLATE_NOT_FOUND));
        EXPECT_EQ(App().GetSettings().m_template_path, book);
        EXPECT_EQ(App().GetSettings().m_dViewRotateStep, 15.0);
    }
    {
        SCOPED_TRACE("steps: 90 taken, 90.5, 0.5 and text refused");
        for (const wchar_t* step : {L"90.5", L"0.5", L"abc"}) {
            SCOPED_TRACE(testing::Message() << QString::fromWCharArray(step).toStdString());
            SetSettings(L"", {});
            MessageBoxes().texts.clear();
            bool stayed = false;
            RunSettings([&](CDialog& d) {
                d.SetDlgItemText(IDC_ROTATE_STEP, step);
                Ok(d);
                stayed = !d.KyModalDone();
                Cancel(d);
            });
            EXPECT_TRUE(stayed);
            EXPECT_EQ(MessageBoxes().texts.size(), 1u);
            EXPECT_EQ(App().GetSettings().m_dViewRotateStep, 15.0);
        }
        EXPECT_EQ(RunSettings([&](CDialog& d) {
                      d.SetDlgItemText(IDC_ROTATE_STEP, L"90");
                      Ok(d);
                  }),
                  IDOK);
        EXPECT_EQ(App().GetSettings().m_dViewRotateStep, 90.0);
    }
    {
        SCOPED_TRACE("the box clicked with a bad step: the step's message, the path controls follow the box");
        SetSettings(L"", {});
        MessageBoxes().texts.clear();
        RunSettings([&](CDialog& d) {
            d.SetDlgItemText(IDC_ROTATE_STEP, L"100");
            Click(d, IDC_USE_DEFAULT_TEMPLATE);
            EXPECT_TRUE(Enabled(d, IDC_TEMPLATE_PATH));
            EXPECT_TRUE(Enabled(d, IDC_BROWSE_TEMPLATE));
            Cancel(d);
        });
        EXPECT_EQ(MessageBoxes().texts.size(), 1u);
    }
    {
        SCOPED_TRACE("titles: up, down, remove, add twice; OK keeps the list's order");
        SetSettings(L"", {L"A", L"B", L"C"});
        RunSettings([&](CDialog& d) {
            EXPECT_EQ(ListedTitles(d).selected, 0);
            EXPECT_FALSE(Enabled(d, IDC_TITLE_UP));
            Select(d, 1);
            EXPECT_TRUE(Enabled(d, IDC_TITLE_UP));
            Click(d, IDC_TITLE_UP);
            EXPECT_EQ(ListedTitles(d).items, (std::vector<std::wstring>{L"B", L"A", L"C"}));
            EXPECT_EQ(ListedTitles(d).selected, 0);
            Click(d, IDC_TITLE_DOWN);
            EXPECT_EQ(ListedTitles(d).items, (std::vector<std::wstring>{L"A", L"B", L"C"}));
            EXPECT_EQ(ListedTitles(d).selected, 1);
            Select(d, 2);
            EXPECT_FALSE(Enabled(d, IDC_TITLE_DOWN));
            Click(d, IDC_REMOVE_TITLE);
            EXPECT_EQ(ListedTitles(d).items, (std::vector<std::wstring>{L"A", L"B"}));
            EXPECT_EQ(ListedTitles(d).selected, 1);
            std::wstring caption;
            AnswerLabel(L"A", &caption);
            Click(d, IDC_ADD_TITLE);
            EXPECT_EQ(caption, L"属性名");
            AnswerLabel(L"");
            Click(d, IDC_ADD_TITLE);
            EXPECT_EQ(ListedTitles(d).items, (std::vector<std::wstring>{L"A", L"B", L"A"}));
            EXPECT_EQ(ListedTitles(d).selected, 2);
            Ok(d);
        });
        EXPECT_EQ(App().GetSettings().m_attr_titles, (std::vector<std::wstring>{L"A", L"B", L"A"}));
        SetSettings(L"", {L"A"});
        RunSettings([&](CDialog& d) {
            Click(d, IDC_REMOVE_TITLE);
            EXPECT_TRUE(ListedTitles(d).items.empty());
            EXPECT_EQ(ListedTitles(d).selected, -1);
            EXPECT_FALSE(Enabled(d, IDC_REMOVE_TITLE));
            EXPECT_FALSE(Enabled(d, IDC_TITLE_UP));
            EXPECT_FALSE(Enabled(d, IDC_TITLE_DOWN));
            EXPECT_TRUE(Enabled(d, IDC_ADD_TITLE));
            Cancel(d);
        });
        // Cancel after changes: the settings as they were.
        EXPECT_EQ(App().GetSettings().m_attr_titles, (std::vector<std::wstring>{L"A"}));
    }
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    StopApp();
}

namespace {

using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

// Shows the attribute dialog of the entry; `answer` acts on it before OK or Cancel.
INT_PTR RunAttributes(PartsAssy& entry, std::function<void(AttrSettingDialog&)> answer)
{
    KyQueueDialogAnswer([answer](CDialog& d) { answer(static_cast<AttrSettingDialog&>(d)); });
    AttrSettingDialog dialog(&entry);
    return dialog.DoModal();
}

void SelectRows(AttrSettingDialog& d, std::vector<int> rows)
{
    CListCtrl& list = d.GetList();
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED);
    for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

}  // namespace

APP_X_TEST(CommandDialog, AttributeDialog)
{
    ASSERT_TRUE(StartApp({}));
    {
        SCOPED_TRACE("the settings' titles first, then the entry's others; OK keeps all three");
        SetSettings(L"", {L"A", L"B"});
        PartsAssy entry;
        entry.m_attrs = {{L"B", L"x"}, {L"C", L"y"}, {L"", L"lost"}};
        EXPECT_EQ(RunAttributes(entry,
                                [](AttrSettingDialog& d) {
                                    EXPECT_EQ(d.GetRows(), (Rows{{L"A", L""}, {L"B", L"x"}, {L"C", L"y"}}));
                                    Ok(d);
                                }),
                  IDOK);
        EXPECT_EQ(entry.m_attrs, (std::map<std::wstring, std::wstring>{{L"A", L""}, {L"B", L"x"}, {L"C", L"y"}}));
    }
    {
        SCOPED_TRACE("a title listed twice: the value in the first row, the lower row's after OK");
        SetSettings(L"", {L"A", L"A"});
        PartsAssy entry;
        entry.m_attrs = {{L"A", L"v"}};
        RunAttributes(entry, [](AttrSettingDialog& d) {
            EXPECT_EQ(d.GetRows(), (Rows{{L"A", L"v"}, {L"A", L""}}));
            Ok(d);
        });
        EXPECT_EQ(entry.m_attrs, (std::map<std::wstring, std::wstring>{{L"A", L""}}));
    }
    {
        SCOPED_TRACE("edit: one selected row only, an empty value taken; cancel changes nothing");
        SetSettings(L"", {L"A", L"B"});
        PartsAssy entry;
        entry.m_attrs = {{L"B", L"x"}};
        RunAttributes(entry, [](AttrSettingDialog& d) {
            SelectRows(d, {});
            Click(d, IDC_EDIT_ATTR);
            SelectRows(d, {0, 1});
            Click(d, IDC_EDIT_ATTR);
            EXPECT_EQ(KyPendingDialogAnswers(), 0);
            SelectRows(d, {1});
            std::wstring caption, shown;
            AnswerLabel(L"", &caption, &shown);
            Click(d, IDC_EDIT_ATTR);
            EXPECT_EQ(caption, L"属性値");
            EXPECT_EQ(shown, L"x");
            EXPECT_EQ(d.GetRows(), (Rows{{L"A", L""}, {L"B", L""}}));
            SelectRows(d, {0});
            AnswerLabel(L"new");
            Click(d, IDC_EDIT_ATTR);
            Cancel(d);
        });
        EXPECT_EQ(entry.m_attrs, (std::map<std::wstring, std::wstring>{{L"B", L"x"}}));
    }
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    StopApp();
}

namespace {

// The document knows `placed` as "instance1" of the entry; `unknown` has no record.
struct PropertyDocument {
    std::shared_ptr<PartsAssy> entry = std::make_shared<PartsAssy>();
    boost::intrusive_ptr<Ky::KymInstance> placed, unknown;

    explicit PropertyDocument(CTarvikDoc& doc)
    {
        auto model = Ky::KymModel::CreateModel();
        placed = model->Create<BOMInstance>();
        unknown = model->Create<BOMInstance>();
        model->GetRootInstance()->GetChildAssembly()->AddChildInstance(placed, false);
        model->GetRootInstance()->GetChildAssembly()->AddChildInstance(unknown, false);
        doc.SetKymModel(model);
        entry->m_id = L"parts1";
        entry->m_attrs = {{L"A", L"1"}};
        doc.SetInstancesById({{L"instance1", placed}});
        auto record = std::make_shared<C3DPlaceData_Instance>();
        record->m_partsId = L"parts1";
        record->m_instanceId = L"instance1";
        record->m_pPartsAssy = entry;
        doc.SetPlaceData({std::make_shared<C3DPlaceData_WorkPlane>(), record});
    }
};

// Runs the command as the view's handler does; true when it was pushed.
bool RunProperty(Ky::KyvView* view, boost::intrusive_ptr<Ky::KymInstance> target)
{
    auto command = std::make_shared<PropertyCommand>(view, target);
    command->DoCommand();
    if (!command->IsDone()) return false;
    UndoRedoBuffer::GetInstance()->Push(command);
    return true;
}

}  // namespace

APP_X_TEST(CommandDialog, PropertyCommandUndoAndRedo)
{
    ASSERT_TRUE(StartApp({}));
    Ky::KyvView* view = GetActiveKyvView();
    ASSERT_NE(view, nullptr);
    auto* doc = dynamic_cast<CTarvikDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    PropertyDocument data(*doc);
    SetSettings(L"", {L"B"});
    UndoRedoBuffer::GetInstance()->Clear();
    const std::map<std::wstring, std::wstring> before = data.entry->m_attrs;

    // No target, or one without an instance record: no dialog, nothing pushed.
    EXPECT_FALSE(RunProperty(view, nullptr));
    EXPECT_FALSE(RunProperty(view, data.unknown));
    EXPECT_TRUE(UndoRedoBuffer::GetInstance()->IsUndoEmpty());

    // Cancel: unchanged, not pushed.
    KyQueueDialogAnswer([](CDialog& d) {
        SelectRows(static_cast<AttrSettingDialog&>(d), {0});
        AnswerLabel(L"changed");
        Click(d, IDC_EDIT_ATTR);
        Cancel(d);
    });
    EXPECT_FALSE(RunProperty(view, data.placed));
    EXPECT_EQ(data.entry->m_attrs, before);
    EXPECT_TRUE(UndoRedoBuffer::GetInstance()->IsUndoEmpty());

    KyQueueDialogAnswer([](CDialog& d) {
        SelectRows(static_cast<AttrSettingDialog&>(d), {0});
        AnswerLabel(L"edited");
        Click(d, IDC_EDIT_ATTR);
        Ok(d);
    });
    doc->SetModifiedFlag(FALSE);
    EXPECT_TRUE(RunProperty(view, data.placed));
    // The edit is the document's: a save is due.
    EXPECT_TRUE(doc->IsModified());
    const std::map<std::wstring, std::wstring> after{{L"A", L"1"}, {L"B", L"edited"}};
    EXPECT_EQ(data.entry->m_attrs, after);
    UndoRedoBuffer::GetInstance()->Undo();
    EXPECT_EQ(data.entry->m_attrs, before);
    UndoRedoBuffer::GetInstance()->Redo();
    EXPECT_EQ(data.entry->m_attrs, after);
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
    StopApp();
}
