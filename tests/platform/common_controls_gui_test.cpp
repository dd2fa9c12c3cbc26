// Tree and list controls: items by handle and index, images, the notifications their parent
// receives (and a control keeping one for itself), and list cells whose text the parent gives.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/afx/common_controls.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "support/dialog_test_util.h"

namespace {

testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new dlgtest::GuiEnvironment);

// A window that logs the notifications of its children and answers the list's cell texts.
class Parent : public CWnd {
  public:
    std::vector<int> codes;
    std::vector<LPARAM> selected;  // the new item's data of each TVN_SELCHANGED
    std::string answer;
    std::map<int, LRESULT> results;   // what to answer, by notification code
    std::vector<std::string> labels;  // the texts of label-edit notifications

  protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == LVN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
            answer = "r" + std::to_string(info->item.iItem) + "c" +
                     std::to_string(info->item.iSubItem) + "d" + std::to_string(info->item.lParam);
            info->item.pszText = answer.data();  // its own text, not the buffer
            return TRUE;
        }
        codes.push_back(hdr->code);
        if (hdr->code == TVN_SELCHANGED)
            selected.push_back(reinterpret_cast<NMTREEVIEW*>(lParam)->itemNew.lParam);
        LPSTR text = nullptr;
        if (hdr->code == TVN_BEGINLABELEDIT || hdr->code == TVN_ENDLABELEDIT)
            text = reinterpret_cast<NMTVDISPINFO*>(lParam)->item.pszText;
        if (hdr->code == LVN_BEGINLABELEDIT || hdr->code == LVN_ENDLABELEDIT)
            text = reinterpret_cast<NMLVDISPINFO*>(lParam)->item.pszText;
        if (text || hdr->code == TVN_ENDLABELEDIT || hdr->code == LVN_ENDLABELEDIT)
            labels.push_back(text ? text : "<cancelled>");
        *result = results.count(hdr->code) ? results[hdr->code] : 0;
        return TRUE;
    }
};

QPixmap Solid(Qt::GlobalColor color) {
    QPixmap p(16, 16);
    p.fill(color);
    return p;
}

QRgb IconColour(const QTreeWidgetItem* item) {
    return item->icon(0).pixmap(16, 16).toImage().pixel(8, 8);
}

TEST(TreeControl, ItemsImagesAndSelectionNotifications) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 300},
                              nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT,
                            RECT{0, 0, 300, 300}, &parent, 1003));
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR, 2, 2));
    EXPECT_EQ(images.Add(Solid(Qt::red)), 0);
    EXPECT_EQ(images.Add(Solid(Qt::blue)), 1);
    EXPECT_EQ(images.AddIcon(4242), -1) << "no such icon";
    tree.SetImageList(&images, TVSIL_NORMAL);

    HTREEITEM root = tree.InsertItem("Game", 0, 1);
    TVINSERTSTRUCT s;
    s.hParent = root;
    s.hInsertAfter = TVI_LAST;
    s.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    s.item.pszText = const_cast<LPSTR>("1. e4");
    s.item.lParam = 11;
    s.item.iImage = 0;
    s.item.iSelectedImage = 1;
    HTREEITEM e4 = tree.InsertItem(&s);
    s.item.pszText = const_cast<LPSTR>("1. d4");
    s.item.lParam = 12;
    HTREEITEM d4 = tree.InsertItem(&s);
    s.hInsertAfter = TVI_FIRST;
    s.item.pszText = const_cast<LPSTR>("1. c4");
    s.item.lParam = 13;
    HTREEITEM c4 = tree.InsertItem(&s);
    ASSERT_TRUE(e4 && d4 && c4);

    EXPECT_EQ(tree.GetRootItem(), root);
    EXPECT_EQ(tree.GetChildItem(root), c4) << "TVI_FIRST";
    EXPECT_EQ(tree.GetNextSiblingItem(c4), e4);
    EXPECT_EQ(tree.GetNextSiblingItem(d4), nullptr);
    EXPECT_EQ(tree.GetParentItem(d4), root);
    EXPECT_EQ(tree.GetItemText(d4), "1. d4");
    EXPECT_EQ(tree.GetItemData(d4), 12u);
    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
    EXPECT_TRUE(tree.IsExpanded(root));

    // Selecting shows the selected image and tells the parent.
    auto* qtree = qobject_cast<QTreeWidget*>(tree.GetWidget());
    auto* e4Item = reinterpret_cast<QTreeWidgetItem*>(e4);
    EXPECT_EQ(IconColour(e4Item), QColor(Qt::red).rgb());
    EXPECT_TRUE(tree.SelectItem(e4));
    EXPECT_EQ(tree.GetSelectedItem(), e4);
    EXPECT_EQ(IconColour(e4Item), QColor(Qt::blue).rgb());
    qtree->setCurrentItem(reinterpret_cast<QTreeWidgetItem*>(d4));  // as the user does
    EXPECT_EQ(IconColour(e4Item), QColor(Qt::red).rgb());
    EXPECT_EQ(parent.selected, (std::vector<LPARAM>{11, 12}));
    QTest::keyClick(qtree, Qt::Key_Up);
    EXPECT_NE(std::find(parent.codes.begin(), parent.codes.end(), TVN_KEYDOWN), parent.codes.end());

    // A parent that is not in the tree is refused; so are handles of deleted items.
    TVINSERTSTRUCT stray;
    stray.hParent = reinterpret_cast<HTREEITEM>(&stray);
    EXPECT_EQ(tree.InsertItem(&stray), nullptr);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_FALSE(tree.SetItemData(d4, 1));
    EXPECT_EQ(tree.GetItemText(d4), "");
    parent.DestroyWindow();
}

TEST(TreeControl, LabelEditingAsksTheParent) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 300},
                              nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, RECT{0, 0, 300, 300}, &parent, 1003));
    HTREEITEM item = tree.InsertItem("1. e4");

    // Kept: the parent answers TRUE at the end.
    parent.results[TVN_ENDLABELEDIT] = TRUE;
    CEdit* edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWindowText(), "1. e4");
    edit->LimitText(255);
    edit->SetWindowText("1. e4 -- the best");
    QTest::keyClick(edit->GetWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits on the next turn of the loop
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    EXPECT_EQ(tree.GetItemText(item), "1. e4 -- the best");

    // Cancelled with Escape: the end notification has no text.
    edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("dropped");
    QTest::keyClick(edit->GetWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.GetItemText(item), "1. e4 -- the best");

    // Refused by the parent at the start: no editor.
    parent.results[TVN_BEGINLABELEDIT] = 1;
    EXPECT_EQ(tree.EditLabel(item), nullptr);
    EXPECT_EQ(parent.labels,
              (std::vector<std::string>{"1. e4", "1. e4 -- the best", "1. e4 -- the best",
                                        "<cancelled>", "1. e4 -- the best"}));
    parent.DestroyWindow();
}

// A list control that keeps its double clicks for itself.
class OwnList : public CListCtrl {
  public:
    int doubleClicks = 0;

  protected:
    BOOL OnChildNotify(UINT, WPARAM, LPARAM lParam, LRESULT*) override {
        if (reinterpret_cast<NMHDR*>(lParam)->code != NM_DBLCLK)
            return FALSE;
        ++doubleClicks;
        return TRUE;
    }
};

TEST(ListControl, ColumnsCallbackCellsAndNotifications) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 400, 300},
                              nullptr, 0));
    OwnList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_EDITLABELS,
                            RECT{0, 0, 400, 300}, &parent, 1000));
    EXPECT_EQ(list.InsertColumn(0, "Move", LVCFMT_LEFT, 50), 0);
    EXPECT_EQ(list.InsertColumn(1, "Black", LVCFMT_LEFT, 80), 1);
    for (int row = 0; row < 3; ++row) {
        LVITEM item;
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = LPSTR_TEXTCALLBACK;
        item.lParam = 2 * (row + 1);
        ASSERT_EQ(list.InsertItem(&item), row);
        list.SetItemText(row, 1, "fixed");
    }
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(1, 0), "r1c0d4") << "asked of the parent when read";
    EXPECT_EQ(list.GetItemText(1, 1), "fixed");

    // A column put in between moves the cells right of it, callbacks included.
    EXPECT_EQ(list.InsertColumn(1, "White", LVCFMT_LEFT, 80), 1);
    EXPECT_EQ(list.GetItemText(2, 2), "fixed");
    EXPECT_EQ(list.GetItemText(2, 1), "");
    EXPECT_EQ(list.GetItemText(2, 0), "r2c0d6");
    list.SetItemText(2, 1, LPSTR_TEXTCALLBACK);
    EXPECT_EQ(list.GetItemText(2, 1), "r2c1d6");
    EXPECT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetItemText(2, 0), "r2c0d6");
    EXPECT_EQ(list.GetItemText(2, 1), "fixed");

    auto* qlist = qobject_cast<QTreeWidget*>(list.GetWidget());
    parent.codes.clear();
    qlist->setCurrentItem(qlist->topLevelItem(1));  // the user picks a row
    EXPECT_EQ(parent.codes, std::vector<int>{LVN_ITEMCHANGED});
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    QRect second = qlist->visualItemRect(qlist->topLevelItem(1));
    QPoint inList = qlist->viewport()->mapTo(qlist, second.center());
    EXPECT_EQ(list.HitTest(POINT{inList.x(), inList.y()}), 1);

    parent.codes.clear();
    emit qlist->itemDoubleClicked(qlist->topLevelItem(0), 0);
    emit qlist->header()->sectionClicked(1);
    EXPECT_EQ(list.doubleClicks, 1) << "the control kept its own notification";
    EXPECT_EQ(parent.codes, std::vector<int>{LVN_COLUMNCLICK});

    // A label edit the parent does not keep leaves the text.
    CEdit* edit = list.EditLabel(2);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("changed");
    QTest::keyClick(edit->GetWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.labels, (std::vector<std::string>{"r2c0d6", "changed"}));
    EXPECT_EQ(list.GetItemText(2, 0), "r2c0d6");

    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(list.SetItemText(0, 0, "x"));
    parent.DestroyWindow();
}

}  // namespace

// ---- Colours asked of the parent
// -----------------------------------------------------------------

// A window that answers its controls' colour requests with a text colour and a brush, and logs
// which controls asked with which kind.
class ColourParent : public CWnd {
  public:
    bool answer = true;
    CBrush brush{RGB(10, 120, 30)};
    std::vector<std::pair<CWnd*, UINT>> asked;

  protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind) override {
        asked.emplace_back(control, kind);
        if (!answer)
            return nullptr;
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(200, 0, 90));
        return brush.GetHandle();
    }
};

// A tree that gives its label editor its own colours.
class ColourTree : public CTreeCtrl {
  public:
    CBrush brush{RGB(0, 0, 0)};

  protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT kind) override {
        if (kind != CTLCOLOR_EDIT)
            return nullptr;
        dc->SetTextColor(RGB(0, 255, 0));
        return brush.GetHandle();
    }
};

QRgb Background(CWnd& control) {
    auto* view = qobject_cast<QAbstractScrollArea*>(control.GetWidget());
    const QImage shot = control.GetWidget()->grab().toImage();
    const QPoint corner = view->viewport()->geometry().bottomRight() - QPoint(4, 4);
    return shot.pixel(corner) & 0xFFFFFF;
}

bool Asked(const ColourParent& parent, CWnd* control, UINT kind) {
    return std::find(parent.asked.begin(), parent.asked.end(), std::make_pair(control, kind)) !=
           parent.asked.end();
}

TEST(ControlColours, ListsAndTreesPaintInTheColoursTheirParentGivesAndEditorsAskTheirTree) {
    ColourParent parent;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 300},
                              nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 140}, &parent, 1000));
    list.InsertColumn(0, "Move", LVCFMT_LEFT, 80);
    list.InsertItem(0, "e4");
    ColourTree tree;
    ASSERT_TRUE(
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, RECT{0, 150, 300, 300}, &parent, 1003));
    HTREEITEM item = tree.InsertItem("1. e4");
    parent.GetWidget()->show();

    // Painted: both asked as lists, and show the brush behind their rows and the text colour.
    for (CWnd* control : {static_cast<CWnd*>(&list), static_cast<CWnd*>(&tree)}) {
        EXPECT_EQ(Background(*control), qRgb(10, 120, 30) & 0xFFFFFF);
        EXPECT_TRUE(Asked(parent, control, CTLCOLOR_LISTBOX));
        EXPECT_EQ(control->GetWidget()->palette().color(QPalette::Text), QColor(200, 0, 90));
    }

    // The label editor asks its tree, not the tree's parent.
    CEdit* edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWidget()->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(edit->GetWidget()->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_FALSE(Asked(parent, edit, CTLCOLOR_EDIT));
    QTest::keyClick(edit->GetWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();

    // No answer: a control keeps the colours it was given.
    parent.answer = false;
    list.SetBkColor(RGB(250, 240, 0));
    EXPECT_EQ(Background(list), qRgb(250, 240, 0) & 0xFFFFFF);
    parent.DestroyWindow();
}
