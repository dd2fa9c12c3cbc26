// The variation tree view: the whole game tree in a tree control, each move's continuation
// nested under it and its alternatives beside it, in figurine notation with the move comments
// and icons that tell White from Black moves and the current line from side variations.
#pragma once

#include "platform/afx/common_controls.h"
#include "platform/afx/view.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"

struct MoveRecord;

constexpr UINT UM_VARLIST_CLEAR = 0x40e;
constexpr UINT IDC_VAR_TREE = 1003;

// Adds the automation command "varlist" (the tree's items as shown; "varlist dblclick <i>"
// double-clicks item i of them).
void RegisterVarListAutomation();

class CVarTreeCtrl : public CTreeCtrl {
  public:
    static constexpr int kSlotCount = 17;
    static constexpr int kLabelSize = 1024;
    // Icon slots the items use.
    static constexpr int kSlotRoot = 0;
    static constexpr int kSlotWhiteOffLine = 13;
    static constexpr int kSlotBlackOffLine = 14;
    static constexpr int kSlotWhiteOnLine = 15;
    static constexpr int kSlotBlackOnLine = 16;

    // The control (id 1003) in `parent`, its figurine font and icons, and a first rebuild.
    BOOL CreateTree(CWnd* parent);
    // Deletes every item and inserts the game tree again under a root item.
    void Rebuild();
    // The same glyph codes as the move list's figurine notation.
    static void ToFigurineText(int set, char* text);

    // The item of the node that was current at the last rebuild, or null.
    HTREEITEM CurrentItem() const { return m_currentItem; }
    int ImageOfSlot(int slot) const { return m_image[slot]; }
    // The label `record` gets under `parent` (bounded: a long comment is cut).
    const char* MakeLabel(MoveRecord* record, const MoveRecord* parent);

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    // The colours of the tree's own child controls (its label editor): green on black.
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;

  private:
    // Inserts the sibling chain starting at `record` under `parent`, each move's continuations
    // nested under it. The walk keeps its own stack: a tree opened as a game may hold tens of
    // thousands of nodes in one chain.
    void AddNodeRecursive(MoveRecord* record, HTREEITEM parent, MoveRecord* parentRecord);
    HTREEITEM InsertNode(HTREEITEM parent, int slot, MoveRecord* record, bool makeParent);
    int SlotOf(MoveRecord* record) const;
    void ExpandMainLine();

    char m_label[kLabelSize] = {};
    CImageList m_images;
    int m_image[kSlotCount] = {};
    int m_selectedImage[kSlotCount] = {};
    HTREEITEM m_root = nullptr;
    HTREEITEM m_parent = nullptr;
    HTREEITEM m_last = nullptr;
    HTREEITEM m_currentItem = nullptr;
    int m_depth = 0;
    int m_lineCount = 0;
    COLORREF m_textColor = 0x00FF00;
    COLORREF m_backColor = 0x000000;
    CBrush m_brush;
    CFont m_font;
};

class CVarListView : public CView {
    DECLARE_DYNCREATE(CVarListView)

  public:
    CVarListView() = default;
    ~CVarListView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}
    CVarTreeCtrl& Tree() { return m_tree; }
    // The record of the item whose selection changed last, or null.
    static MoveRecord* SelectedRecord();

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    // The tree's colours: the view's text colour over its brush.
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;

  private:
    void RebuildTree();
    // A tree notification; the result goes back to the tree.
    LRESULT OnTreeNotify(NMHDR* hdr);
    void OnFileCommand(UINT id);

    CVarTreeCtrl m_tree;
    COLORREF m_textColor = 0;
    COLORREF m_backColor = 0;
    CBrush m_backBrush;
    int m_firstSize = 1;
    int m_rebuilding = 0;
};
