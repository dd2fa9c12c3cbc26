// The common controls the views use: the tree control (CTreeCtrl) and the report-style list
// control (CListCtrl) on QTreeWidget, with CImageList. They report to their parent as
// WM_NOTIFY with an NMHDR-headed structure (lParam); the control itself sees the notification
// first (OnChildNotify, the platform's "reflection") and may keep it. Each time they paint they
// ask their parent for their colours (WM_CTLCOLOR, kind CTLCOLOR_LISTBOX), and a label editor
// asks its list or tree when it opens (CTLCOLOR_EDIT).
#pragma once

#include <QPixmap>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/afx/controls.h"

class QTreeWidget;
class QTreeWidgetItem;

constexpr UINT WM_NOTIFY = 0x004E;

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    int code = 0;
};

// Notification codes.
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int LVN_ITEMCHANGING = -100;
constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_BEGINLABELEDIT = -105;
constexpr int LVN_ENDLABELEDIT = -106;
constexpr int LVN_COLUMNCLICK = -108;
constexpr int LVN_GETDISPINFO = -150;
constexpr int TVN_SELCHANGED = -402;
constexpr int TVN_BEGINLABELEDIT = -410;
constexpr int TVN_ENDLABELEDIT = -411;
constexpr int TVN_KEYDOWN = -412;

// ---- Image lists -------------------------------------------------------------------------------

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;

class CImageList {
  public:
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Adds icon resource `iconId` (icons/<id>.png of the resource library); its index or -1.
    int AddIcon(UINT iconId);
    int Add(const QPixmap& picture);
    BOOL ReplaceIcon(int index, UINT iconId);
    int GetImageCount() const { return int(m_images.size()); }
    const QPixmap& Image(int index) const;
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }

  private:
    int m_cx = 16;
    int m_cy = 16;
    std::vector<QPixmap> m_images;
};

// ---- Tree control ------------------------------------------------------------------------------

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(-0x10000);
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(-0x0FFFF);
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(-0x0FFFE);

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr int TVSIL_NORMAL = 0;
constexpr UINT TVC_UNKNOWN = 0;
constexpr UINT TVC_BYMOUSE = 1;
constexpr UINT TVC_BYKEYBOARD = 2;

struct TVITEM {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};

struct TVINSERTSTRUCT {
    HTREEITEM hParent = nullptr;
    HTREEITEM hInsertAfter = nullptr;
    TVITEM item;
};

struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = 0;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};

// Label editing: BEGIN asks the parent (a non-zero result refuses); END gives the edited text
// (null when the edit was cancelled) and a non-zero result keeps it.
struct NMTVDISPINFO {
    NMHDR hdr;
    TVITEM item;
};

struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)

  public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Null when the tree refuses (an unknown parent or "after" item).
    HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL SelectItem(HTREEITEM item);
    BOOL EnsureVisible(HTREEITEM item);
    UINT GetCount() const;

    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    BOOL ItemHasChildren(HTREEITEM item) const;
    BOOL IsExpanded(HTREEITEM item) const;

    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    CImageList* SetImageList(CImageList* list, int which = TVSIL_NORMAL);
    void SetTextColor(COLORREF color);
    void SetBkColor(COLORREF color);
    // Label editing (TVS_EDITLABELS): starts it on `item`; the editor while it runs, or null.
    CEdit* EditLabel(HTREEITEM item);
    CEdit* GetEditControl() const;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    QTreeWidget* Tree() const;
    QTreeWidgetItem* Item(HTREEITEM h) const;
    void ApplyImage(QTreeWidgetItem* item) const;
    void NotifySelection(QTreeWidgetItem* now, QTreeWidgetItem* before);
    LRESULT Notify(NMHDR* hdr, int code);

    DWORD m_dwCreateStyle = 0;
    CImageList* m_pImages = nullptr;
    UINT m_nSelectAction = TVC_UNKNOWN;
    std::unique_ptr<CEdit> m_pLabelEdit;
    // The items of this tree, so that a handle is checked without a walk over the whole tree.
    std::unordered_set<const void*> m_items;
};

// ---- List control (report view) ----------------------------------------------------------------

constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_EDITLABELS = 0x0200;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr int LVCFMT_LEFT = 0;
// The text of an item that asks its parent (LVN_GETDISPINFO) whenever it is shown.
inline LPSTR const LPSTR_TEXTCALLBACK = reinterpret_cast<LPSTR>(-1);

struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};

struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)

  public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    BOOL SetColumnWidth(int column, int width);

    int InsertItem(const LVITEM* item);
    int InsertItem(int index, LPCSTR text);
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    CString GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    int GetNextItem(int start, UINT flags) const;
    BOOL EnsureVisible(int item, BOOL partialOk);
    // The row at client point `point` (of the list's area), or -1.
    int HitTest(POINT point) const;
    BOOL RedrawItems(int first, int last);
    void SetTextColor(COLORREF color);
    void SetBkColor(COLORREF color);
    // Label editing (LVS_EDITLABELS) of an item's first column.
    CEdit* EditLabel(int item);
    CEdit* GetEditControl() const;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    friend class ListRow;
    QTreeWidget* Tree() const;
    // The text of a callback cell, asked of the parent now.
    QString CallbackText(int row, int column) const;
    LRESULT Notify(NMHDR* hdr, int code) const;

    DWORD m_dwCreateStyle = 0;
    std::unique_ptr<CEdit> m_pLabelEdit;
};
