/*
 * Puts the classic tree, list and image-list control interface on top of QTreeWidget. CreateWidget
 * builds the Qt widget from the stored style bits, Create connects its signals, and both Notify
 * methods turn those signals into synchronous WM_NOTIFY messages to the parent, whose answer can
 * steer the control. Tree handles are item pointers checked against m_items before use, while list
 * rows are addressed by their current index. The caller's item value and the tree's image indices
 * live in user roles on column 0. Label editing in both controls runs through one delegate, which
 * tells the parent about the start and the end of an edit.
 */
#include "platform/afx/common_controls.h"

#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <cstring>
#include <functional>

#include "platform/afx/qt_bridge.h"
#include "platform/afx/resource.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

// The caller's lParam, stored as qulonglong on column 0 of tree items and list rows alike; readers
// must convert it back with toULongLong.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
// Used in place of kImageRole while the item is the tree's current one; ApplyImage makes the
// choice.
constexpr int kSelectedImageRole = Qt::UserRole + 2;

// An unknown id gives a null pixmap, which Add and ReplaceIcon treat as failure.
QPixmap LoadIconPicture(UINT id) {
    std::string path = win::ResourcePath("icons", id, ".png");
    return path.empty() ? QPixmap() : QPixmap(QString::fromStdString(path));
}

// Changes one role in a copy of the palette and sets it back, so the other colours stay. A
// COLORREF keeps red in its lowest byte: 0x000000FF becomes QColor(255, 0, 0).
void SetColors(QWidget* w, COLORREF color, QPalette::ColorRole role) {
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(role, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    w->setPalette(p);
}

// In-place label editing of the first column, decided by the control's parent: `begin` is
// asked once the editor exists (false refuses), `end` gets the text or null for a cancel and
// says whether the text is kept.
class LabelDelegate : public QStyledItemDelegate {
  public:
    using Begin = std::function<bool(const QModelIndex&, QLineEdit*)>;
    using End = std::function<bool(const QModelIndex&, const QString*)>;
    // For an accepted edit Qt calls createEditor, setEditorData, setModelData and destroyEditor;
    // for a cancelled one setModelData is left out, and that is how destroyEditor recognises a
    // cancel. m_committed carries this between the calls, so that `end` is reported once per edit.
    LabelDelegate(QObject* parent, Begin begin, End end)
        : QStyledItemDelegate(parent), m_begin(std::move(begin)), m_end(std::move(end)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // Other columns get no editor, because the notifications describe a label and carry no
        // column.
        if (index.column() != 0)
            return nullptr;
        auto* editor = new QLineEdit(parent);
        // Filled before m_begin runs, since the begin callbacks read the editor's text for their
        // notification.
        editor->setText(index.data(Qt::DisplayRole).toString());
        m_committed = false;
        if (!m_begin(index, editor)) {
            // A refused edit counts as settled, so no end is reported for it. The view never
            // receives this editor, hence the direct delete.
            m_committed = true;
            delete editor;
            return nullptr;
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The shown text, also of a cell whose text its parent gives.
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // Qt may commit the same editor more than once; only the first commit reaches the parent.
        if (m_committed)
            return;
        // Set before m_end, so a second commit raised while the parent handles the notification is
        // ignored.
        m_committed = true;
        QString text = static_cast<QLineEdit*>(editor)->text();
        // The item text changes only if the parent agrees. QTreeWidgetItem stores the edit and
        // display roles as one value, so writing EditRole changes the shown label.
        if (m_end(index, &text))
            model->setData(index, text, Qt::EditRole);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Still open at this point means that nothing was committed: the parent is told of a
        // cancel with null text, and its answer has no effect. This happens before the base class
        // disposes of the editor, so the callback can still use it.
        if (!m_committed)
            m_end(index, nullptr);
        m_committed = true;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

  private:
    Begin m_begin;
    End m_end;
    // True while no end report is due: no edit is open, or the end was already told. It is mutable
    // because Qt declares the delegate functions const.
    mutable bool m_committed = true;
};

}  // namespace

// The viewport's background was filled before the paint with the colours of before: a changed
// one is filled again.
void win::AskColorsAsPainted(CWnd& control, QAbstractItemView* view) {
    if (!view)
        return;
    // Read before and after the parent is asked, because the request may change the view's
    // palette. The fill covers the whole viewport, so this must run before any row is drawn; both
    // WindowProc methods call it ahead of the base class.
    const QColor before = view->palette().color(QPalette::Base);
    control.AskParentForColors(CTLCOLOR_LISTBOX);
    const QColor now = view->palette().color(QPalette::Base);
    if (now != before && control.CurrentPaint().device) {
        QPainter painter(view->viewport());
        painter.fillRect(view->viewport()->rect(), now);
    }
}

// ---- CImageList --------------------------------------------------------------------------------

BOOL CImageList::Create(int cx, int cy, UINT, int initial, int) {
    // Add and ReplaceIcon scale to this size, so an empty size is refused and leaves the old list
    // as it was.
    if (cx <= 0 || cy <= 0)
        return FALSE;
    m_cx = cx;
    m_cy = cy;
    // Pictures of the former size are dropped, which makes the indices handed out earlier void.
    m_images.clear();
    // A negative count would turn into a huge size_t, so it is taken as 0.
    m_images.reserve(size_t(initial > 0 ? initial : 0));
    return TRUE;
}

// Returns the new picture's index, or -1 for a null picture. The first one added to an empty list
// gets 1 - 1 = 0. Proportions are not kept: a 32x16 picture in a 16x16 list is squeezed to 16x16.
int CImageList::Add(const QPixmap& picture) {
    if (picture.isNull())
        return -1;
    m_images.push_back(picture.scaled(m_cx, m_cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return int(m_images.size()) - 1;
}

int CImageList::AddIcon(UINT iconId) {
    return Add(LoadIconPicture(iconId));
}

// Keeps the position, so indices stored in tree items still fit. Items that already show the old
// picture hold their own icon and change only when ApplyImage runs for them again.
BOOL CImageList::ReplaceIcon(int index, UINT iconId) {
    QPixmap p = LoadIconPicture(iconId);
    if (index < 0 || index >= GetImageCount() || p.isNull())
        return FALSE;
    m_images[size_t(index)] = p.scaled(m_cx, m_cy);
    return TRUE;
}

// An index out of range gives a shared null pixmap, so the reference is valid for any index. Do
// not hold on to a reference across Add, which may move the stored pictures.
const QPixmap& CImageList::Image(int index) const {
    static const QPixmap none;
    return index >= 0 && index < GetImageCount() ? m_images[size_t(index)] : none;
}

// ---- CTreeCtrl ---------------------------------------------------------------------------------

QTreeWidget* CTreeCtrl::Tree() const {
    // Null while there is no widget, which is why callers test the result before using it.
    return qobject_cast<QTreeWidget*>(m_pWidget);
}

QWidget* CTreeCtrl::CreateWidget(QWidget* parent) {
    m_items.clear();  // a new widget starts without items
    auto* t = new win::BridgeWidget<QTreeWidget>(this, parent);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    // Without this style no delegate of ours is installed, and InsertItem leaves the items without
    // the editable flag.
    if (m_dwCreateStyle & TVS_EDITLABELS) {
        t->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        // Describes the edited item for the parent. The text pointer leads into a string local to
        // the calling callback, so it is valid only during Notify; null text stands for a
        // cancelled edit.
        auto dispInfo = [t](const QModelIndex& index, NMTVDISPINFO* nm, std::string* text) {
            QTreeWidgetItem* item = t->itemFromIndex(index);
            nm->item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
            nm->item.hItem = reinterpret_cast<HTREEITEM>(item);
            nm->item.pszText = text ? text->data() : nullptr;
            nm->item.lParam = item ? LPARAM(item->data(0, kDataRole).toULongLong()) : 0;
        };
        // A view does not own its delegate; passing t as parent makes the delegate go away with
        // the widget.
        t->setItemDelegate(new LabelDelegate(
            t,
            [this, dispInfo](const QModelIndex& index, QLineEdit* editor) {
                // Wraps Qt's editor before the notification is sent, so the parent can already
                // reach it through GetEditControl while handling TVN_BEGINLABELEDIT.
                m_pLabelEdit = std::make_unique<CEdit>();
                m_pLabelEdit->AttachWidget(editor, 0);
                m_pLabelEdit->AskParentForColors(CTLCOLOR_EDIT);
                std::string text = win::FromQString(editor->text());
                NMTVDISPINFO nm;
                dispInfo(index, &nm, &text);
                // A non-zero answer refuses the edit. The wrapper goes first, because the delegate
                // then deletes the editor it is attached to.
                if (Notify(&nm.hdr, TVN_BEGINLABELEDIT) != 0) {
                    m_pLabelEdit.reset();
                    return false;
                }
                return true;
            },
            [this, dispInfo](const QModelIndex& index, const QString* edited) {
                std::string text = edited ? win::FromQString(*edited) : std::string();
                NMTVDISPINFO nm;
                dispInfo(index, &nm, edited ? &text : nullptr);
                // Non-zero keeps the new text. The wrapper is released only after the parent has
                // answered, so GetEditControl works inside the handler, and before Qt disposes of
                // the editor.
                bool keep = Notify(&nm.hdr, TVN_ENDLABELEDIT) != 0;
                m_pLabelEdit.reset();
                return keep;
            }));
    }
    t->setRootIsDecorated(m_dwCreateStyle & (TVS_LINESATROOT | TVS_HASBUTTONS));
    // QTreeWidget draws a frame by default, so it has to be taken away when no border is asked
    // for.
    if (!(m_dwCreateStyle & WS_BORDER))
        t->setFrameShape(QFrame::NoFrame);
    return t;
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Stored before the window is created, because CreateWidget reads the style.
    m_dwCreateStyle = style;
    if (!CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id))
        return FALSE;
    QTreeWidget* t = Tree();
    // With t as context object, the connections end together with the widget.
    QObject::connect(
        t, &QTreeWidget::currentItemChanged, t,
        [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { NotifySelection(now, before); });
    QObject::connect(t, &QTreeWidget::itemClicked, t, [this] {
        NMHDR hdr;
        Notify(&hdr, NM_CLICK);
    });
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, t, [this] {
        NMHDR hdr;
        Notify(&hdr, NM_DBLCLK);
    });
    return TRUE;
}

// Fills the common header and returns the parent's answer. Callers pass the hdr member at the
// start of a larger structure, so the parent can cast the pointer back according to the code.
// Without a parent the result is 0, which lets a label edit begin but does not keep its text.
LRESULT CTreeCtrl::Notify(NMHDR* hdr, int code) {
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = m_nID;
    hdr->code = code;
    CWnd* parent = GetParent();
    return parent ? ::SendMessage(parent->GetSafeHwnd(), WM_NOTIFY, m_nID, LPARAM(hdr)) : 0;
}

void CTreeCtrl::NotifySelection(QTreeWidgetItem* now, QTreeWidgetItem* before) {
    // The current item has just changed, so both items may need their other picture: the old one
    // its normal image, the new one its selected image.
    if (before)
        ApplyImage(before);
    if (now)
        ApplyImage(now);
    NMTREEVIEW nm;
    // TVC_UNKNOWN while SelectItem makes the change, so the parent can tell a selection made by
    // code from one made by the user.
    nm.action = m_nSelectAction;
    nm.itemOld.mask = nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
    // Either side may be null, for instance at the first selection; its handle is then null and
    // its lParam 0.
    nm.itemOld.hItem = reinterpret_cast<HTREEITEM>(before);
    nm.itemOld.lParam = before ? LPARAM(before->data(0, kDataRole).toULongLong()) : 0;
    nm.itemNew.hItem = reinterpret_cast<HTREEITEM>(now);
    nm.itemNew.lParam = now ? LPARAM(now->data(0, kDataRole).toULongLong()) : 0;
    Notify(&nm.hdr, TVN_SELCHANGED);
}

LRESULT CTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT)
        win::AskColorsAsPainted(*this, Tree());
    // The parent hears of the key first, but its answer is not used: the key goes on to the base
    // class in any case.
    if (message == WM_KEYDOWN) {
        NMTVKEYDOWN nm;
        nm.wVKey = WORD(wParam);
        Notify(&nm.hdr, TVN_KEYDOWN);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Turns a handle into an item. The TVI_ constants are markers, not items, and give null, so a
// method that accepts TVI_ROOT must test the handle itself.
QTreeWidgetItem* CTreeCtrl::Item(HTREEITEM h) const {
    QTreeWidget* t = Tree();
    if (!t || !h || h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST)
        return nullptr;
    // Only items of this tree: a stale or foreign handle is refused, not followed.
    return m_items.count(h) ? reinterpret_cast<QTreeWidgetItem*>(h) : nullptr;
}

// Chooses the picture by whether the item is the current one, so it must run again whenever the
// current item, the indices or the list change. An index outside the list gives an empty icon.
void CTreeCtrl::ApplyImage(QTreeWidgetItem* item) const {
    if (!m_pImages)
        return;
    bool selected = Tree() && Tree()->currentItem() == item;
    int index = item->data(0, selected ? kSelectedImageRole : kImageRole).toInt();
    item->setIcon(0, QIcon(m_pImages->Image(index)));
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert) {
    QTreeWidget* t = Tree();
    if (!t || !insert)
        return nullptr;
    QTreeWidgetItem* parent = nullptr;
    // Null and TVI_ROOT both mean the top level. Any other handle must resolve to an item,
    // otherwise nothing is inserted.
    if (insert->hParent && insert->hParent != TVI_ROOT && !(parent = Item(insert->hParent)))
        return nullptr;
    int count = parent ? parent->childCount() : t->topLevelItemCount();
    int index = count;
    if (insert->hInsertAfter == TVI_FIRST) {
        index = 0;
    } else if (insert->hInsertAfter && insert->hInsertAfter != TVI_LAST &&
               insert->hInsertAfter != TVI_ROOT) {
        // With children a, b, c and "after" set to b, `at` is 1 and the new item goes to index 2,
        // moving c to 3.
        QTreeWidgetItem* after = Item(insert->hInsertAfter);
        int at = !after ? -1 : parent ? parent->indexOfChild(after) : t->indexOfTopLevelItem(after);
        // The platform inserts at the end when "after" is not one of the parent's children.
        if (at >= 0)
            index = at + 1;
    }
    // Filled while outside the tree, so setting text, data and flags raises no change signals from
    // the widget.
    auto* item = new QTreeWidgetItem;
    const TVITEM& v = insert->item;
    if ((v.mask & TVIF_TEXT) && v.pszText)
        item->setText(0, win::ToQString(v.pszText));
    item->setData(
        0, kDataRole,
        QVariant::fromValue<qulonglong>((v.mask & TVIF_PARAM) ? qulonglong(v.lParam) : 0));
    // Without the mask bit the index is 0, so such an item shows the list's first picture once a
    // list is set.
    item->setData(0, kImageRole, (v.mask & TVIF_IMAGE) ? v.iImage : 0);
    item->setData(0, kSelectedImageRole, (v.mask & TVIF_SELECTEDIMAGE) ? v.iSelectedImage : 0);
    if (m_dwCreateStyle & TVS_EDITLABELS)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->insertChild(index, item);
    else
        t->insertTopLevelItem(index, item);
    // From here on Item accepts the handle; without this entry each later call with it would be
    // refused.
    m_items.insert(item);
    ApplyImage(item);
    return reinterpret_cast<HTREEITEM>(item);
}

// The cast is needed because pszText is not const; the insert only reads the text. The item value
// is left at 0, as TVIF_PARAM is not set.
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCT s;
    s.hParent = parent;
    s.hInsertAfter = after;
    s.item.mask = TVIF_TEXT;
    s.item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&s);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
    TVINSERTSTRUCT s;
    s.hParent = parent;
    s.hInsertAfter = after;
    s.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    s.item.pszText = const_cast<LPSTR>(text);
    s.item.iImage = image;
    s.item.iSelectedImage = selectedImage;
    return InsertItem(&s);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM h) {
    if (h == TVI_ROOT)
        return DeleteAllItems();
    QTreeWidgetItem* item = Item(h);
    if (!item)
        return FALSE;
    // Deleting an item also frees its descendants, so all their handles must leave m_items first.
    // The list grows while it is walked, hence an index and not an iterator: for A with children B
    // and C, and D under B, the order is A, B, C, D.
    std::vector<QTreeWidgetItem*> subtree{item};
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        m_items.erase(subtree[i]);
        for (int c = 0; c < subtree[i]->childCount(); ++c)
            subtree.push_back(subtree[i]->child(c));
    }
    delete item;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    QTreeWidget* t = Tree();
    if (!t)
        return FALSE;
    t->clear();
    m_items.clear();
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) {
    QTreeWidgetItem* item = Item(h);
    if (!item)
        return FALSE;
    // Toggle opens a closed item and closes an open one; any code other than expand and toggle
    // collapses.
    bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !item->isExpanded());
    item->setExpanded(expand);
    return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM h) {
    QTreeWidget* t = Tree();
    if (!t)
        return FALSE;
    QTreeWidgetItem* item = Item(h);
    // A null handle is allowed and clears the current item; a handle that is given but unknown,
    // TVI_ROOT included, is refused.
    if (h && !item)
        return FALSE;
    // setCurrentItem emits its signal before it returns, so NotifySelection sees this value. It
    // must be put back afterwards, or later user selections would be reported as unknown.
    m_nSelectAction = TVC_UNKNOWN;
    t->setCurrentItem(item);
    m_nSelectAction = TVC_BYMOUSE;
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM h) {
    QTreeWidgetItem* item = Item(h);
    if (!item)
        return FALSE;
    Tree()->scrollToItem(item);
    return TRUE;
}

UINT CTreeCtrl::GetCount() const {
    QTreeWidget* t = Tree();
    UINT n = 0;
    // Walks items at every depth, collapsed ones included, so the cost grows with the size of the
    // tree.
    if (t)
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            ++n;
    return n;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    QTreeWidget* t = Tree();
    return t && t->topLevelItemCount() ? reinterpret_cast<HTREEITEM>(t->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    // Both null and TVI_ROOT ask for the first top-level item, while an unknown handle falls
    // through and gives null.
    if (h == TVI_ROOT || !h)
        return GetRootItem();
    return item && item->childCount() ? reinterpret_cast<HTREEITEM>(item->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    if (!item)
        return nullptr;
    QTreeWidgetItem* parent = item->parent();
    int index = parent ? parent->indexOfChild(item) : Tree()->indexOfTopLevelItem(item);
    // Qt returns null for an index past the end, so the last sibling needs no test of its own.
    QTreeWidgetItem* next = parent ? parent->child(index + 1) : Tree()->topLevelItem(index + 1);
    return reinterpret_cast<HTREEITEM>(next);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    // A top-level item has no parent item, so the result is null and not TVI_ROOT.
    return item ? reinterpret_cast<HTREEITEM>(item->parent()) : nullptr;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    QTreeWidget* t = Tree();
    return t ? reinterpret_cast<HTREEITEM>(t->currentItem()) : nullptr;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    return item && item->childCount() > 0;
}

BOOL CTreeCtrl::IsExpanded(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    return item && item->isExpanded();
}

CString CTreeCtrl::GetItemText(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    return item ? CString(win::FromQString(item->text(0))) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM h, LPCSTR text) {
    QTreeWidgetItem* item = Item(h);
    if (!item)
        return FALSE;
    item->setText(0, win::ToQString(text ? text : ""));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    // 0 can mean an unknown handle as well as an item whose value is 0.
    return item ? DWORD_PTR(item->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR data) {
    QTreeWidgetItem* item = Item(h);
    if (!item)
        return FALSE;
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM h, int& image, int& selectedImage) const {
    QTreeWidgetItem* item = Item(h);
    if (!item)
        return FALSE;
    // Written only on success; for an unknown handle the caller's variables keep their values.
    image = item->data(0, kImageRole).toInt();
    selectedImage = item->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM h, int image, int selectedImage) {
    QTreeWidgetItem* item = Item(h);
    if (!item)
        return FALSE;
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    // Stored indices do not show by themselves; the icon has to be set again.
    ApplyImage(item);
    return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int) {
    CImageList* old = m_pImages;
    // The tree reads the list again on later selection changes and inserts, so it must stay alive
    // until another one is set.
    m_pImages = list;
    if (QTreeWidget* t = Tree()) {
        if (list)
            t->setIconSize(QSize(list->Width(), list->Height()));
        // Each item carries its own icon, made from the former list, so all of them are redone.
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            ApplyImage(*it);
    }
    return old;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM h) {
    QTreeWidgetItem* item = Item(h);
    if (!item || !(m_dwCreateStyle & TVS_EDITLABELS))
        return nullptr;
    // editItem calls createEditor before it returns, so the wrapper already exists for the return
    // value. If the parent refused the edit, the result is null.
    Tree()->setCurrentItem(item);
    Tree()->editItem(item, 0);
    return GetEditControl();
}

// Null outside an edit. The control owns the object and drops it when the edit ends, so callers
// must neither delete nor keep it.
CEdit* CTreeCtrl::GetEditControl() const {
    return m_pLabelEdit.get();
}

void CTreeCtrl::SetTextColor(COLORREF color) {
    SetColors(m_pWidget, color, QPalette::Text);
}

void CTreeCtrl::SetBkColor(COLORREF color) {
    SetColors(m_pWidget, color, QPalette::Base);
}

// ---- CListCtrl ---------------------------------------------------------------------------------

// A row whose callback cells ask the list's parent for their text each time they are shown.
class ListRow : public QTreeWidgetItem {
  public:
    // One flag per column, grown on demand; it may be shorter than the column count, and a missing
    // entry means a plain cell.
    std::vector<bool> callback;

    // Only the display role is redirected; other roles give stored values. The row number is
    // looked up on each request, so it stays right after rows above were inserted or deleted.
    QVariant data(int column, int role) const override {
        if (role == Qt::DisplayRole && column >= 0 && size_t(column) < callback.size() &&
            callback[size_t(column)])
            if (auto* list = dynamic_cast<CListCtrl*>(CWnd::FromWidget(treeWidget())))
                return list->CallbackText(
                    treeWidget()->indexOfTopLevelItem(const_cast<ListRow*>(this)), column);
        return QTreeWidgetItem::data(column, role);
    }
    // The column must not be negative, as it is converted to size_t. Marking column 3 on an empty
    // vector grows it to 4 entries, the first three false.
    void SetCallback(int column, bool on) {
        if (size_t(column) >= callback.size())
            callback.resize(size_t(column) + 1, false);
        callback[size_t(column)] = on;
    }
};

QTreeWidget* CListCtrl::Tree() const {
    return qobject_cast<QTreeWidget*>(m_pWidget);
}

QWidget* CListCtrl::CreateWidget(QWidget* parent) {
    auto* t = new win::BridgeWidget<QTreeWidget>(this, parent);
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setColumnCount(0);
    t->setSelectionMode((m_dwCreateStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                          : QAbstractItemView::ExtendedSelection);
    // Stretching would override the width set for the last column.
    t->header()->setStretchLastSection(false);
    t->header()->setSectionsMovable(false);
    // Makes Qt emit customContextMenuRequested, which Create turns into NM_RCLICK.
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    if (!(m_dwCreateStyle & WS_BORDER))
        t->setFrameShape(QFrame::NoFrame);
    if (m_dwCreateStyle & LVS_EDITLABELS) {
        t->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        auto dispInfo = [t](const QModelIndex& index, NMLVDISPINFO* nm, std::string* text) {
            nm->item.mask = LVIF_TEXT | LVIF_PARAM;
            nm->item.iItem = index.row();
            nm->item.pszText = text ? text->data() : nullptr;
            if (QTreeWidgetItem* row = t->topLevelItem(index.row()))
                nm->item.lParam = LPARAM(row->data(0, kDataRole).toULongLong());
        };
        t->setItemDelegate(new LabelDelegate(
            t,
            [this, dispInfo](const QModelIndex& index, QLineEdit* editor) {
                m_pLabelEdit = std::make_unique<CEdit>();
                m_pLabelEdit->AttachWidget(editor, 0);
                m_pLabelEdit->AskParentForColors(CTLCOLOR_EDIT);
                std::string text = win::FromQString(editor->text());
                NMLVDISPINFO nm;
                dispInfo(index, &nm, &text);
                if (Notify(&nm.hdr, LVN_BEGINLABELEDIT) != 0) {
                    m_pLabelEdit.reset();
                    return false;
                }
                return true;
            },
            [this, t, dispInfo](const QModelIndex& index, const QString* edited) {
                std::string text = edited ? win::FromQString(*edited) : std::string();
                NMLVDISPINFO nm;
                dispInfo(index, &nm, edited ? &text : nullptr);
                bool keep = Notify(&nm.hdr, LVN_ENDLABELEDIT) != 0;
                m_pLabelEdit.reset();
                // A callback cell keeps asking its parent; only a plain one takes the text.
                auto* row = static_cast<ListRow*>(t->topLevelItem(index.row()));
                // The flags can be empty for a row that never had a callback cell, so this is
                // tested before entry 0 is read.
                return keep && row && !(!row->callback.empty() && row->callback[0]);
            }));
    }
    return t;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    m_dwCreateStyle = style;
    if (!CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id))
        return FALSE;
    QTreeWidget* t = Tree();
    auto rowEvent = [this, t](QTreeWidgetItem* item, int code) {
        NMLISTVIEW nm;
        // -1 tells the parent that no row was hit, as for a right click below the last one.
        nm.iItem = item ? t->indexOfTopLevelItem(item) : -1;
        // The point is given relative to the whole widget, header included, which is also what
        // HitTest expects. If the viewport starts 20 pixels down, a viewport y of 5 becomes 25.
        QPoint p = t->viewport()->mapTo(t, t->viewport()->mapFromGlobal(QCursor::pos()));
        nm.ptAction = POINT{p.x(), p.y()};
        Notify(&nm.hdr, code);
    };
    QObject::connect(t, &QTreeWidget::itemClicked, t,
                     [rowEvent](QTreeWidgetItem* item) { rowEvent(item, NM_CLICK); });
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, t,
                     [rowEvent](QTreeWidgetItem* item) { rowEvent(item, NM_DBLCLK); });
    QObject::connect(t, &QWidget::customContextMenuRequested, t,
                     [rowEvent, t](const QPoint& at) { rowEvent(t->itemAt(at), NM_RCLICK); });
    QObject::connect(t, &QTreeWidget::currentItemChanged, t,
                     [this, t](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                         // Inserting and deleting rows can move the current item; those methods
                         // hold a QuietChange so that the parent gets no state notification for
                         // it.
                         if (win::QuietChangeActive())
                             return;
                         auto changed = [&](QTreeWidgetItem* item, UINT oldState, UINT newState) {
                             NMLISTVIEW nm;
                             nm.iItem = t->indexOfTopLevelItem(item);
                             nm.uOldState = oldState;
                             nm.uNewState = newState;
                             nm.uChanged = LVIF_STATE;
                             nm.lParam = LPARAM(item->data(0, kDataRole).toULongLong());
                             Notify(&nm.hdr, LVN_ITEMCHANGED);
                         };
                         const UINT on = LVIS_SELECTED | LVIS_FOCUSED;
                         // One move of the current row gives up to two notifications: the old row
                         // goes from selected and focused to 0, then the new one from 0 to both.
                         if (before)
                             changed(before, on, 0);
                         if (now)
                             changed(now, 0, on);
                     });
    QObject::connect(t->header(), &QHeaderView::sectionClicked, t, [this](int column) {
        NMLISTVIEW nm;
        nm.iSubItem = column;
        Notify(&nm.hdr, LVN_COLUMNCLICK);
    });
    return TRUE;
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT)
        win::AskColorsAsPainted(*this, Tree());
    return CWnd::WindowProc(message, wParam, lParam);
}

// Const because CallbackText needs it while a row's text is being read.
LRESULT CListCtrl::Notify(NMHDR* hdr, int code) const {
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = m_nID;
    hdr->code = code;
    CWnd* parent = GetParent();
    return parent ? ::SendMessage(parent->GetSafeHwnd(), WM_NOTIFY, m_nID, LPARAM(hdr)) : 0;
}

QString CListCtrl::CallbackText(int row, int column) const {
    QTreeWidget* t = Tree();
    if (!t || row < 0)
        return QString();
    // Zeroed, so a parent that does not answer yields an empty text.
    char buffer[1024] = {};
    NMLVDISPINFO info;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = buffer;
    info.item.cchTextMax = int(sizeof buffer);
    // ListRow::data passes the row's own index, so a row that is not negative exists here.
    info.item.lParam = LPARAM(t->topLevelItem(row)->data(0, kDataRole).toULongLong());
    Notify(&info.hdr, LVN_GETDISPINFO);
    // The parent either fills the buffer or points the text at its own.
    const char* text =
        info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACK ? info.item.pszText : "";
    // The length is bounded because a parent may fill all 1024 bytes without a terminator. A text
    // of the parent's own must be terminated and live until it is copied here.
    return win::ToQString(text == buffer ? std::string(buffer, strnlen(buffer, sizeof buffer))
                                         : std::string(text));
}

int CListCtrl::InsertColumn(int column, LPCSTR heading, int, int width, int) {
    QTreeWidget* t = Tree();
    if (!t || column < 0)
        return -1;
    int n = t->columnCount();
    // A position past the end appends: with 3 columns, asking for 7 gives 3, which is also the
    // value returned.
    if (column > n)
        column = n;
    QStringList labels;
    for (int i = 0; i < n; ++i)
        labels << t->headerItem()->text(i);
    labels.insert(column, win::ToQString(heading ? heading : ""));
    // Sizes are saved before the column count changes and are put back at the end with the new one
    // in its place.
    std::vector<int> widths;
    for (int i = 0; i < n; ++i)
        widths.push_back(t->header()->sectionSize(i));
    t->setColumnCount(n + 1);
    t->setHeaderLabels(labels);
    // Cells right of the new column move one to the right.
    for (int r = 0; r < t->topLevelItemCount(); ++r) {
        auto* row = static_cast<ListRow*>(t->topLevelItem(r));
        // Goes from right to left so that no cell is overwritten before it is copied. With 3
        // columns and a new one at 1, cell 3 takes cell 2, cell 2 takes cell 1, and cell 1 is
        // emptied.
        for (int c = n; c > column; --c) {
            // Calls the base class directly to move the stored text; the override would ask the
            // parent and store its answer.
            row->setText(c, row->QTreeWidgetItem::data(c - 1, Qt::DisplayRole).toString());
            row->SetCallback(c,
                             size_t(c - 1) < row->callback.size() && row->callback[size_t(c - 1)]);
        }
        row->setText(column, QString());
        row->SetCallback(column, false);
    }
    // A negative width means the header's own size hint, taken after the labels are set so that it
    // fits the new heading.
    widths.insert(widths.begin() + column,
                  width >= 0 ? width : t->header()->sectionSizeHint(column));
    for (int i = 0; i <= n; ++i)
        t->header()->resizeSection(i, widths[size_t(i)]);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column) {
    QTreeWidget* t = Tree();
    int n = t ? t->columnCount() : 0;
    if (column < 0 || column >= n)
        return FALSE;
    QStringList labels;
    std::vector<int> widths;
    for (int i = 0; i < n; ++i)
        if (i != column) {
            labels << t->headerItem()->text(i);
            widths.push_back(t->header()->sectionSize(i));
        }
    for (int r = 0; r < t->topLevelItemCount(); ++r) {
        auto* row = static_cast<ListRow*>(t->topLevelItem(r));
        // Goes from left to right, the reverse of InsertColumn: with 4 columns and column 1
        // removed, cell 1 takes cell 2 and cell 2 takes cell 3.
        for (int c = column; c + 1 < n; ++c) {
            row->setText(c, row->QTreeWidgetItem::data(c + 1, Qt::DisplayRole).toString());
            row->SetCallback(c,
                             size_t(c + 1) < row->callback.size() && row->callback[size_t(c + 1)]);
        }
        // Otherwise a column added later at this position would inherit the callback flag.
        row->SetCallback(n - 1, false);
    }
    t->setColumnCount(n - 1);
    t->setHeaderLabels(labels);
    for (int i = 0; i + 1 < n; ++i)
        t->header()->resizeSection(i, widths[size_t(i)]);
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    QTreeWidget* t = Tree();
    return t ? t->columnCount() : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    QTreeWidget* t = Tree();
    if (!t || column < 0 || column >= t->columnCount())
        return FALSE;
    t->header()->resizeSection(column, width);
    return TRUE;
}

int CListCtrl::InsertItem(const LVITEM* item) {
    QTreeWidget* t = Tree();
    if (!t || !item)
        return -1;
    // A negative or too large position appends: 9 in a list of 5 rows becomes 5. The caller must
    // use the returned index, not the one it asked for.
    int index = item->iItem < 0 || item->iItem > t->topLevelItemCount() ? t->topLevelItemCount()
                                                                        : item->iItem;
    auto* row = new ListRow;
    if (item->mask & LVIF_TEXT) {
        // LPSTR_TEXTCALLBACK is a marker and not a string, so it must be compared before the text
        // is read.
        if (item->pszText == LPSTR_TEXTCALLBACK)
            row->SetCallback(0, true);
        else if (item->pszText)
            row->setText(0, win::ToQString(item->pszText));
    }
    row->setData(
        0, kDataRole,
        QVariant::fromValue<qulonglong>((item->mask & LVIF_PARAM) ? qulonglong(item->lParam) : 0));
    if (m_dwCreateStyle & LVS_EDITLABELS)
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    // Held until the method returns, so the insert raises no LVN_ITEMCHANGED.
    win::QuietChange quiet;
    t->insertTopLevelItem(index, row);
    return index;
}

int CListCtrl::InsertItem(int index, LPCSTR text) {
    LVITEM item;
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
    QTreeWidget* t = Tree();
    if (!t || item < 0 || item >= t->topLevelItemCount() || subItem < 0)
        return FALSE;
    auto* row = static_cast<ListRow*>(t->topLevelItem(item));
    if (text == LPSTR_TEXTCALLBACK) {
        row->SetCallback(subItem, true);
    } else {
        // The flag has to go first, since a callback cell shows the parent's answer and not the
        // stored text.
        row->SetCallback(subItem, false);
        row->setText(subItem, win::ToQString(text ? text : ""));
    }
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    QTreeWidget* t = Tree();
    if (!t || item < 0 || item >= t->topLevelItemCount())
        return CString();
    // Goes through the row's display role, so a callback cell asks the parent at this moment.
    return CString(
        win::FromQString(t->topLevelItem(item)->data(subItem, Qt::DisplayRole).toString()));
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    QTreeWidget* t = Tree();
    if (!t || item < 0 || item >= t->topLevelItemCount())
        return FALSE;
    t->topLevelItem(item)->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    QTreeWidget* t = Tree();
    if (!t || item < 0 || item >= t->topLevelItemCount())
        return 0;
    return DWORD_PTR(t->topLevelItem(item)->data(0, kDataRole).toULongLong());
}

BOOL CListCtrl::DeleteItem(int item) {
    QTreeWidget* t = Tree();
    if (!t || item < 0 || item >= t->topLevelItemCount())
        return FALSE;
    win::QuietChange quiet;
    // takeTopLevelItem hands the row over to the caller, who must free it. Rows below move up by
    // one, so a loop that deletes several should run from the last to the first.
    delete t->takeTopLevelItem(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    QTreeWidget* t = Tree();
    if (!t)
        return FALSE;
    win::QuietChange quiet;
    t->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    QTreeWidget* t = Tree();
    return t ? t->topLevelItemCount() : 0;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    QTreeWidget* t = Tree();
    if (!t || item < -1 || item >= t->topLevelItemCount())
        return FALSE;
    // The mask says which bits to touch: LVIS_SELECTED in the mask with state 0 deselects. Focus
    // can be given but not taken away, and NoUpdate moves it without changing the selection.
    auto apply = [&](QTreeWidgetItem* row) {
        if (mask & LVIS_SELECTED)
            row->setSelected(state & LVIS_SELECTED);
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            t->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    };
    // -1 stands for every row.
    if (item == -1) {
        for (int r = 0; r < t->topLevelItemCount(); ++r)
            apply(t->topLevelItem(r));
    } else {
        apply(t->topLevelItem(item));
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    QTreeWidget* t = Tree();
    if (!t || item < 0 || item >= t->topLevelItemCount())
        return 0;
    QTreeWidgetItem* row = t->topLevelItem(item);
    UINT s = (row->isSelected() ? LVIS_SELECTED : 0) | (t->currentItem() == row ? LVIS_FOCUSED : 0);
    // A row that is selected and focused, asked with LVIS_SELECTED alone, returns just that bit.
    return s & mask;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
    QTreeWidget* t = Tree();
    if (!t)
        return -1;
    // The search begins after `start`, so -1 includes row 0, and passing each result back in walks
    // all matches until -1. Only LVNI_SELECTED is looked at; without it the next row is returned.
    for (int r = start + 1; r < t->topLevelItemCount(); ++r)
        if (!(flags & LVNI_SELECTED) || t->topLevelItem(r)->isSelected())
            return r;
    return -1;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL) {
    QTreeWidget* t = Tree();
    if (!t || item < 0 || item >= t->topLevelItemCount())
        return FALSE;
    t->scrollToItem(t->topLevelItem(item));
    return TRUE;
}

int CListCtrl::HitTest(POINT point) const {
    QTreeWidget* t = Tree();
    if (!t)
        return -1;
    // The point is relative to the widget, while itemAt wants viewport coordinates, which begin
    // below the header.
    QPoint at = t->viewport()->mapFrom(t, QPoint(point.x, point.y));
    QTreeWidgetItem* row = t->itemAt(at);
    return row ? t->indexOfTopLevelItem(row) : -1;
}

BOOL CListCtrl::RedrawItems(int, int) {
    // The range is not used: the whole viewport is scheduled for repainting, and visible callback
    // cells then ask the parent for their text again.
    if (QTreeWidget* t = Tree())
        t->viewport()->update();
    return TRUE;
}

CEdit* CListCtrl::EditLabel(int item) {
    QTreeWidget* t = Tree();
    if (!t || item < 0 || item >= t->topLevelItemCount() || !(m_dwCreateStyle & LVS_EDITLABELS))
        return nullptr;
    // Making the row current first may send LVN_ITEMCHANGED before the edit begins. The result is
    // null if the parent refuses the edit.
    t->setCurrentItem(t->topLevelItem(item));
    t->editItem(t->topLevelItem(item), 0);
    return GetEditControl();
}

// Valid only during a label edit, since the end callback releases the wrapper.
CEdit* CListCtrl::GetEditControl() const {
    return m_pLabelEdit.get();
}

void CListCtrl::SetTextColor(COLORREF color) {
    SetColors(m_pWidget, color, QPalette::Text);
}

void CListCtrl::SetBkColor(COLORREF color) {
    SetColors(m_pWidget, color, QPalette::Base);
}
