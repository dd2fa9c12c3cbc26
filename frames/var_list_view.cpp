/*
 * Shows the game tree in a tree control and keeps the selection there in step with the rest of the
 * program. A rebuild message reaches the view, which has the control delete its items and walk the
 * records again, labelling each move and choosing its icon. Each item carries its record's
 * address, so a selection notification leads straight back to the record, which is kept in one
 * file-wide pointer for the board jump and the comment editor. The m_rebuilding flag marks
 * selections made by the rebuild itself, so that they are not taken for user actions. An
 * automation command reads the same items back as text or double-clicks one.
 */
#include "frames/var_list_view.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/notation.h"
#include "core/view_handles.h"
#include "frames/figurine_text.h"
#include "frames/main_frame.h"
#include "frames/move_comment.h"
#include "frames/view_broadcast.h"
#include "platform/afx/automation.h"
#include "platform/afx/client_dc.h"
#include "platform/afx/cstring.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/system_metrics.h"
#include "platform/afx/win_app.h"
#include "platform/gdi/dc.h"
#include "resources/string_ids.h"

IMPLEMENT_DYNCREATE(CVarListView, CView)

namespace {

// Shared by all instances of the view and not owned here. It is null while the root item is
// selected, because that item is inserted without a record, so users of the pointer test it first.
MoveRecord* g_selectedRecord = nullptr;

// The icons of the slots, in order; slots 13-16 are made with icon 153 and then given theirs.
constexpr UINT kSlotIcons[13] = {153, 179, 188, 177, 180, 178, 181, 185, 182, 183, 186, 184, 187};
constexpr UINT kMoveIcons[4] = {361, 360, 364, 365};

}  // namespace

// ---- CVarTreeCtrl ------------------------------------------------------------------------------

void CVarTreeCtrl::ToFigurineText(int set, char* text) {
    ::ToFigurineText(set, text);
}

// The order matters: the window must exist before its DC and widget can be used, and the images
// must be in m_image before Rebuild, because InsertNode reads them from there. Without a parent
// the control gets a 100 by 100 rectangle.
BOOL CVarTreeCtrl::CreateTree(CWnd* parent) {
    CRect client(0, 0, 100, 100);
    if (parent)
        parent->GetClientRect(&client);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                        TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
    if (!Create(style, client, parent, IDC_VAR_TREE))
        return FALSE;

    // 96 is overwritten at once by the display's own value; the inner block releases the DC as
    // soon as that is read.
    int dpi = 96;
    {
        CClientDC dc(this);
        dpi = dc.GetDeviceCaps(LOGPIXELSY);
    }
    m_font.DeleteObject();
    // A negative height asks for a character height instead of a cell height. Ten points at 96 dpi
    // give 10 * 96 / 72 = 13 after integer division, so -13; at 120 dpi it is -16.
    m_font.CreateFont(-(10 * dpi / 72), 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                      "Kestrix");
    if (QWidget* w = GetWidget()) {
        w->setFont(m_font.ToQFont());
        w->update();
    }

    m_images.Create(16, 16, 0, kSlotCount, kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Slots 13 to 16 need an image of their own now, even if it is only a placeholder, because
        // ReplaceIcon below can only overwrite an index that exists.
        m_image[slot] = m_images.AddIcon(slot < 13 ? kSlotIcons[slot] : kSlotIcons[0]);
        m_selectedImage[slot] = m_image[slot];
    }
    for (int i = 0; i < 4; ++i)
        m_images.ReplaceIcon(m_image[kSlotWhiteOffLine + i], kMoveIcons[i]);
    SetImageList(&m_images, TVSIL_NORMAL);
    Rebuild();
    return TRUE;
}

int CVarTreeCtrl::OnCreate(CREATESTRUCT* cs) {
    if (CTreeCtrl::OnCreate(cs) == -1)
        return -1;
    m_textColor = 0x00FF00;
    m_backColor = 0x000000;
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(m_backColor);
    return 0;
}

// The brush stays owned by the control, which has to keep it alive as long as the handle may be
// used for painting. Without a DC there is nothing to colour and null is returned.
HBRUSH CVarTreeCtrl::OnCtlColor(CDC* dc, CWnd*, UINT) {
    if (!dc)
        return nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_textColor);
    return m_brush.GetHandle();
}

// Uses m_depth, which the walk must have set to the record's own depth before the call. The line
// is indexed by depth with the root at 0, so a line count of 3 covers depths 0 to 2 and a move at
// depth 3 is off the line without a lookup. Comparing the address, not the move, keeps an
// alternative at the same depth off the line.
int CVarTreeCtrl::SlotOf(MoveRecord* record) const {
    const bool black = IsBlackCode(record->GetPiece());
    const bool onLine = m_depth <= m_lineCount - 1 && GetLineNode(m_depth) == record;
    if (onLine)
        return black ? kSlotBlackOnLine : kSlotWhiteOnLine;
    return black ? kSlotBlackOffLine : kSlotWhiteOffLine;
}

// The result points into m_label and holds until the next call; InsertNode takes its text from
// that same buffer, so the label must be made directly before the insertion.
const char* CVarTreeCtrl::MakeLabel(MoveRecord* record, const MoveRecord* parent) {
    const char* move = record->GetMoveText();
    CString text;
    // Testing move[0] before move[1] keeps an empty move text from being read past its end.
    if (move[0] == 'r' || (move[0] && move[1] == 'd')) {
        text.LoadString(move[0] == 'r' ? kTextTreeResigned : kTextTreeDrawn);
        std::snprintf(m_label, sizeof m_label, "%s.", static_cast<LPCSTR>(text));
        return m_label;
    }
    // The notation is worked out once and stored in the record, so later rebuilds find it there.
    // It needs the position before the move, hence the parent; without one the field stays as it
    // is.
    if (!record->notation[0] && parent)
        FormatMoveSan(*record, *parent, record->notation);
    // The figurine conversion rewrites the text in place, so it works on a copy and the record
    // keeps its plain notation. The last byte is forced to zero so that the copy ends even if the
    // field was full.
    char notation[sizeof record->notation];
    std::memcpy(notation, record->notation, sizeof notation);
    notation[sizeof notation - 1] = 0;
    ToFigurineText(IsBlackCode(record->GetPiece()) ? 1 : 0, notation);
    const char* comment = record->GetComment();
    // Comments come from the user, the commentary and network peers and may be longer than
    // the label: it is cut, never overrun.
    if (comment && *comment)
        std::snprintf(m_label, sizeof m_label, "%s -- %s", notation, comment);
    else
        std::snprintf(m_label, sizeof m_label, "%s", notation);
    return m_label;
}

HTREEITEM CVarTreeCtrl::InsertNode(HTREEITEM parent, int slot, MoveRecord* record,
                                   bool makeParent) {
    TVINSERTSTRUCT insert;
    insert.hParent = parent ? parent : TVI_ROOT;
    // After the last inserted item: when that is no child of the parent (it is a descendant of
    // the previous sibling), the item goes to the end of the parent's children.
    insert.hInsertAfter = m_last ? m_last : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = m_label;
    insert.item.iImage = m_image[slot];
    insert.item.iSelectedImage = m_selectedImage[slot];
    insert.item.lParam = LPARAM(record);
    HTREEITEM item = InsertItem(&insert);
    if (!item) {
        AfxMessageBox("TVM_INSERTITEM failed");
        return nullptr;
    }
    // Remembered as the insertion point for the next call, which is why items must be inserted in
    // display order.
    m_last = item;
    if (makeParent)
        m_parent = item;
    return item;
}

// Moves go in parent first, then all continuations, then the next sibling. For a move A with
// continuation B and alternative C, A is inserted at depth 1 and B under it at depth 2; B has no
// sibling, so the depth drops to 1, A is popped and C follows beside A. The chain then ends with
// nothing pending and the walk returns. The caller must set m_depth to the depth of the first
// record and pass a record that is not null.
void CVarTreeCtrl::AddNodeRecursive(MoveRecord* record, HTREEITEM parent,
                                    MoveRecord* parentRecord) {
    // Each entry is a move whose continuations are being inserted: once they are done, the walk
    // goes on with that move's next sibling under the same parent.
    struct Pending {
        MoveRecord* record;
        HTREEITEM parent;
        MoveRecord* parentRecord;
    };
    std::vector<Pending> pending;
    MoveRecord* const current = GetCurrentNode();
    MoveRecord* r = record;
    HTREEITEM p = parent;
    MoveRecord* q = parentRecord;
    for (;;) {
        const int slot = SlotOf(r);
        MakeLabel(r, q);
        MoveRecord* child = r->GetFirstChild();
        HTREEITEM item = InsertNode(p, slot, r, child != nullptr);
        // Rebuild selects this item afterwards; it stays null when the current node is not among
        // the walked records.
        if (r == current)
            m_currentItem = item;
        if (child) {
            ++m_depth;
            // Saved before p, q and r are overwritten below: the siblings of this move need its
            // old parent item and parent record, not the move itself.
            pending.push_back({r, p, q});
            p = item;
            q = r;
            r = child;
            continue;
        }
        // The sibling chain of r goes on, or ends and the walk returns to the move above.
        for (;;) {
            if (MoveRecord* next = r->GetNextSibling()) {
                r = next;
                break;
            }
            // Matches the increment made on going down, so that SlotOf looks up the right index
            // for the sibling of the move above.
            --m_depth;
            if (pending.empty())
                return;
            const Pending up = pending.back();
            pending.pop_back();
            r = up.record;
            p = up.parent;
            q = up.parentRecord;
        }
    }
}

// Follows the first child at each level and falls back to the next sibling where an item has no
// children. Each step goes forward in display order, so the loop ends at an item with neither.
void CVarTreeCtrl::ExpandMainLine() {
    if (!m_root)
        return;
    Expand(m_root, TVE_EXPAND);
    HTREEITEM item = m_root;
    for (;;) {
        HTREEITEM next = GetChildItem(item);
        if (!next)
            next = GetNextSiblingItem(item);
        if (!next)
            break;
        Expand(next, TVE_EXPAND);
        item = next;
    }
}

// Every item handle kept from before is invalid once the items are deleted, so all of them are
// cleared before the first insertion. A null m_last also makes the root item go in with TVI_LAST.
void CVarTreeCtrl::Rebuild() {
    DeleteAllItems();
    m_depth = 1;
    m_root = m_parent = m_last = m_currentItem = nullptr;
    CString rootText;
    rootText.LoadString(kTextTreeRoot);
    std::snprintf(m_label, sizeof m_label, "%s", static_cast<LPCSTR>(rootText));
    m_root = InsertNode(TVI_ROOT, kSlotRoot, nullptr, true);
    // Read once per rebuild, before the walk, because SlotOf compares each depth with it.
    m_lineCount = TheApp().m_trees.Line().line.Count();
    MoveRecord* root = GetLineNode(0);
    // A tree without moves shows the root item alone, and nothing is selected.
    if (!root || (!root->GetFirstChild() && !root->GetNextSibling()))
        return;
    if (MoveRecord* first = root->GetFirstChild())
        AddNodeRecursive(first, m_root, root);
    ExpandMainLine();
    // Selecting the item notifies the parent view, which stores the record. The main line is
    // expanded before this, and EnsureVisible brings in an item that lies in a side variation.
    HTREEITEM shown = m_currentItem ? m_currentItem : m_root;
    SelectItem(shown);
    EnsureVisible(shown);
}

// ---- Automation ------------------------------------------------------------------------------

namespace {

// The icon resource an item shows, from its image index (the index is the slot).
UINT IconOfImage(int image) {
    // Image 14 gives kMoveIcons[1], which is 360; image 5 gives kSlotIcons[5], which is 178; an
    // index outside the slots gives 0.
    if (image >= CVarTreeCtrl::kSlotWhiteOffLine && image < CVarTreeCtrl::kSlotCount)
        return kMoveIcons[image - CVarTreeCtrl::kSlotWhiteOffLine];
    return image >= 0 && image < 13 ? kSlotIcons[image] : 0;
}

void AppendItems(CTreeCtrl& tree, HTREEITEM first, int depth, std::string& out) {
    // Items in display order, with an explicit stack: a game's tree may be thousands deep.
    std::vector<std::pair<HTREEITEM, int>> todo;
    for (HTREEITEM i = first; i; i = tree.GetNextSiblingItem(i))
        todo.emplace_back(i, depth);
    // The stack is popped from the back, so siblings are stacked in reverse to come out in display
    // order; the children below are added through reverse iterators for the same reason.
    std::reverse(todo.begin(), todo.end());
    while (!todo.empty()) {
        auto [item, d] = todo.back();
        todo.pop_back();
        int image = 0, selected = 0;
        tree.GetItemImage(item, image, selected);
        if (!out.empty())
            out += ';';
        out += std::to_string(d) + " " + std::to_string(IconOfImage(image)) + " ";
        const CString text = tree.GetItemText(item);
        for (const char* c = LPCSTR(text); *c; ++c) {
            const auto b = static_cast<unsigned char>(*c);
            char hex[8];
            // '<' is escaped as well, so a '<' in the output can only begin an escape, and an
            // escaped ';' (as "<3b>") cannot be taken for the separator between items.
            if (b == ';' || b == '\\' || b == '<' || b < 0x20 || b > 0x7E) {
                std::snprintf(hex, sizeof hex, "<%02x>", b);
                out += hex;
            } else {
                out += char(b);
            }
        }
        std::vector<std::pair<HTREEITEM, int>> children;
        for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c))
            children.emplace_back(c, d + 1);
        todo.insert(todo.end(), children.rbegin(), children.rend());
    }
}

// Double-clicks the item at `index` of the display order as a person would: the press selects
// it, the double click follows.
std::string DoubleClickItem(CVarTreeCtrl& control, int index) {
    auto* tree = qobject_cast<QTreeWidget*>(control.GetWidget());
    if (!tree || index < 0)
        return "error";
    QTreeWidgetItem* item = nullptr;
    // Counts index down to zero over the items in tree order: index 2 passes two items and stops
    // at the third. An index beyond the last item leaves item null.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (index-- == 0) {
            item = *it;
            break;
        }
    if (!item || item->isHidden())
        return "error";
    tree->scrollToItem(item);
    QWidget* port = tree->viewport();
    const QPoint at = tree->visualItemRect(item).center();
    if (!port->rect().contains(at))
        return "error";  // under a collapsed item
    const QPointF global = port->mapToGlobal(QPointF(at));
    // The events are queued and Qt deletes them after delivery, so "ok" means that they were
    // posted, not that the double click has been handled.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            port,
            new QMouseEvent(type, QPointF(at), global, Qt::LeftButton,
                            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                            Qt::NoModifier));
    return "ok";
}

// "varlist": the tree's items in display order, each "<depth> <icon id> <label>" (the root at
// depth 0; bytes outside printable ASCII, and ';', backslash and '<', as "<hex>"), separated by
// ';'. "varlist dblclick <i>" double-clicks item i of that order. "error" while there is no view.
std::string VarListAutomation(const std::string& what) {
    auto* view = dynamic_cast<CVarListView*>(CWnd::FromHandle(g_hVarListView.load()));
    if (!view)
        return "error";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; 9 is the length of "dblclick " with its space.
    if (what.rfind("dblclick ", 0) == 0)
        return DoubleClickItem(view->Tree(), std::atoi(what.c_str() + 9));
    if (!what.empty())
        return "error";
    std::string out;
    AppendItems(view->Tree(), view->Tree().GetRootItem(), 0, out);
    return out;
}

}  // namespace

void RegisterVarListAutomation() {
    win::RegisterAutomationCommand("varlist", VarListAutomation);
}

// ---- CVarListView ------------------------------------------------------------------------------

MoveRecord* CVarListView::SelectedRecord() {
    return g_selectedRecord;
}

// Clearing the handle keeps later broadcasts and the automation command from reaching a view that
// is gone.
CVarListView::~CVarListView() {
    g_hVarListView = nullptr;
    TheApp().ClearViewOpen(kViewVarList);
}

int CVarListView::OnCreate(CREATESTRUCT* cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    m_textColor = GetSysColor(COLOR_WINDOWTEXT);
    m_backColor = GetSysColor(COLOR_WINDOW);
    m_backBrush.DeleteObject();
    m_backBrush.CreateSolidBrush(m_backColor);
    m_rebuilding = 1;  // the first rebuild selects an item: no jump on the board for it
    m_tree.CreateTree(this);
    m_rebuilding = 0;
    return 0;
}

void CVarListView::OnInitialUpdate() {
    SetWindowText("Variation List View");
    TheApp().SetViewOpen(kViewVarList);
    g_hVarListView = m_hWnd;
    m_rebuilding = 0;
    CView::OnInitialUpdate();
}

// Painting is held back while the items are replaced, so a large tree is not redrawn for each
// insertion. The flag covers the whole rebuild, including the selection made at its end.
void CVarListView::RebuildTree() {
    m_rebuilding = 1;
    QWidget* w = m_tree.GetWidget();
    if (w)
        w->setUpdatesEnabled(false);
    m_tree.Rebuild();
    if (w)
        w->setUpdatesEnabled(true);
    m_rebuilding = 0;
}

LRESULT CVarListView::OnTreeNotify(NMHDR* hdr) {
    CChessApp& app = TheApp();
    // While a comment is being edited notifications are dropped, so the selected record does not
    // change under the editor.
    if (app.m_commentEditing)
        return 0;
    switch (hdr->code) {
        case TVN_SELCHANGED: {
            // The record is kept during a rebuild too, so that a later edit never reaches the
            // record of an item that is gone.
            auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
            g_selectedRecord = reinterpret_cast<MoveRecord*>(nm->itemNew.lParam);
            // The board follows the selection only when two humans play; the root item has no
            // record and therefore no position to show.
            if (!m_rebuilding && g_selectedRecord && IsTwoHumanGame())
                PostToView(g_hBoardView, UM_SHOW_POSITION, 0, LPARAM(g_selectedRecord));
            return 0;
        }
        case NM_DBLCLK:
        case TVN_BEGINLABELEDIT:
            if (m_rebuilding)
                return hdr->code == TVN_BEGINLABELEDIT ? 1 : 0;
            if (g_selectedRecord && GetCurrentNode())
                EditMoveComment(g_selectedRecord);
            // The dialog has edited the comment: the label editor is refused.
            return hdr->code == TVN_BEGINLABELEDIT ? 1 : 0;
        case NM_CLICK:
        case TVN_KEYDOWN:
            // Set for a click or a key press outside a rebuild, not for a selection change alone.
            if (!m_rebuilding)
                g_browseQuestion = 1;
            return 0;
        default:
            return 0;
    }
}

LRESULT CVarListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Show, hide and close are answered first, in the way shared by the game views; any other
    // message falls through to the switch.
    if (LRESULT answer = 0; AnswerGameViewMessage(*this, message, kViewVarList, &answer))
        return answer;
    switch (message) {
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr && hdr->idFrom == IDC_VAR_TREE)
                return OnTreeNotify(hdr);
            break;
        }
        case UM_VARLIST_REBUILD:
            RebuildTree();
            return 0;
        case UM_VARLIST_CLEAR:
            m_tree.DeleteAllItems();
            return 0;
        default:
            break;
    }
    return CView::WindowProc(message, wParam, lParam);
}

void CVarListView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (m_firstSize) {
        // Cleared before the frame is moved: the move can bring another size message, which must
        // not place the frame a second time.
        m_firstSize = 0;
        PlaceFrameFromRecord(GetParentFrame(), TheApp().m_settings.windows[core::kRecordVarList]);
    } else {
        PostToView(g_hBoardView, WM_PAINT);
    }
    if (m_tree.GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        m_tree.MoveWindow(0, 0, client.Width(), client.Height(), TRUE);
    }
}

HBRUSH CVarListView::OnCtlColor(CDC* dc, CWnd*, UINT) {
    if (!dc)
        return nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_textColor);
    return m_backBrush.GetHandle();
}

// Uses the same settings entry from which the first OnSize places the frame. This comes before the
// base class handles the destruction, while the parent frame can still be reached.
void CVarListView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame())
        core::GetWindowRecord(frame, &TheApp().m_settings.windows[core::kRecordVarList]);
    CView::OnDestroy();
}

void CVarListView::OnFileCommand(UINT id) {
    RunGameFileCommand(id);
}

// The file commands are tried first and the base class gets whatever the table does not handle.
BOOL CVarListView::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CVarListView> table[] = {
        win::OnCommandRange<CVarListView>(ID_FILE_NEW, ID_FILE_OPEN, &CVarListView::OnFileCommand),
        win::OnCommandRange<CVarListView>(ID_FILE_SAVE, ID_FILE_SAVE_AS,
                                          &CVarListView::OnFileCommand),
    };
    return win::DispatchCommand<CVarListView>(this, table, id, code, cmdUI) ||
           CView::OnCommandTable(id, code, cmdUI);
}
