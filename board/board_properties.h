// The board properties sheet: one page on which the user picks a view mode, a size, a fixed or
// flying viewpoint, a board and a piece style (or a preset), with a live, scaled preview of the
// set; the page builds the set's BoardConfig record (board_sets::BuildConfig).
#pragma once

#include <string>

#include "board/board_sets.h"
#include "media/osb_surface.h"
#include "media/sprite.h"
#include "platform/afx/controls.h"
#include "platform/afx/prop_sheet.h"

class CDIB;

// A property page with its own back buffer, sprite list and dirty rectangles (the back buffer
// the off-screen views and dialogs share): the back buffer is stretched into the preview
// rectangle of the preview size at the preview position.
class CSpritePreviewPage : public CPropertyPage {
    DECLARE_DYNAMIC(CSpritePreviewPage)

  public:
    explicit CSpritePreviewPage(UINT templateId);
    ~CSpritePreviewPage() override;

    BOOL SetImageSource(LPCSTR folder, LPCSTR archive, LPCSTR background);
    // 1 and the background taken, or 0 with the old one kept.
    int LoadBackground();
    int SetBackground(CDIB* bitmap);
    int ApplyBackground(CDIB* bitmap);
    int CreateBackBuffer(CDIB* bitmap);
    void AddDirtyRect(const RECT& rect);
    void FlushDirtyRects();
    void ClearDirtyRects();
    // The background opaque, then the sprites from the head with transparency, clipped to it.
    void RenderRect(const RECT* rect);
    // Stretches the back buffer from the rectangle's top-left corner (null: all), with its full
    // width and height, into the preview rectangle moved by the rectangle's corner.
    void BlitRect(const RECT* rect);
    void MatchSpriteAndRedraw(CSprite* sprite);
    CRectList* GetDirtyList() { return m_surface.DirtyList(); }
    DibPalette* GetPalette() const { return m_surface.Palette(); }
    CDIB* GetBackground() const { return m_pBackground; }
    CSpriteList& GetSpriteList() { return m_sprites; }
    // A test sprite ("sprite.bmp" of the page's archive) at a random place; 61488 when it
    // cannot be loaded.
    void AddTestSprite();
    // Moves the preview by (dx, dy).
    void ScrollPreview(int dx, int dy);

    void SetPreviewPlace(int x, int y, int width, int height);
    RECT PreviewRect() const {
        return {m_previewX, m_previewY, m_previewX + m_previewWidth, m_previewY + m_previewHeight};
    }

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnPaint() override;

    int m_previewY = 0, m_previewX = 0;
    int m_previewWidth = 165, m_previewHeight = 165;

  private:
    OffscreenSurface m_surface;
    CSpriteList m_sprites;
    CDIB* m_pBackground = nullptr;
    char m_imageFolder[260] = {};
    char m_archiveName[14] = {};
    char m_backgroundName[14] = "rotback.bmp";
};

// The page of template 220.
class CBoardSetPage : public CSpritePreviewPage {
    DECLARE_DYNAMIC(CBoardSetPage)

  public:
    CBoardSetPage();
    ~CBoardSetPage() override;

    // The record the choices build (after BuildConfig / UpdatePreview).
    const BoardConfig& GetRecord() const { return m_built.record; }
    // Whether the last preview could be shown.
    BOOL PreviewLoaded() const { return m_previewLoaded; }
    // Whether the chosen set's archive is only on the second disc.
    BOOL SetOnSecondDisc() const;

    void BuildConfig();
    void UpdatePreview();

    // The current choice by table indexes.
    board_sets::Choice CurrentChoice() const;
    int Kind() const { return m_kind; }
    int ViewpointIndex() const { return m_viewpoint; }

    // The selections the page shows at its next showing (list positions), for the program's
    // life.
    struct LastSelections {
        int preset = 0, mode = 1, size = 0, board = 0, pieces = 0;
    };
    static LastSelections& Last();

  protected:
    BOOL OnInitDialog() override;
    void OnShowWindow(BOOL show, UINT status) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;

  private:
    void OnLineup();
    void OnTest();
    void OnMoreSets();
    void OnColourVariant();
    void OnPresetChanged();
    void OnModeChanged();
    void OnSizeChanged();
    void OnStyleChanged();
    void OnViewpointChanged();
    void OnSetChanged();

    void FillModeLists();
    void FillSetLists();
    void ShowViewpointControls(bool show);
    void SyncViewpointControls();
    CComboBox* Combo(UINT id) const;
    // Selects list position `position`, or keeps the list's current (else first) entry when
    // the list is shorter.
    void SelectPosition(UINT id, int position);
    int SelectedData(UINT id, int fallback) const;

    board_sets::Built m_built;
    CButton m_lineupButton, m_testButton, m_moreButton;
    int m_colourVariant = 1;
    int m_flying = 0;
    int m_kind = 1;
    int m_sizeIndex = 0;
    int m_viewpoint = 0;
    int m_vertical = 2, m_horizontal = 5;
    int m_lastVertical = 2, m_lastHorizontal = 5;
    BOOL m_previewLoaded = FALSE;
    bool m_filled = false;
};

class CBoardPropertiesSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CBoardPropertiesSheet)

  public:
    explicit CBoardPropertiesSheet(CWnd* parent);
    ~CBoardPropertiesSheet() override;
    INT_PTR DoModal() override;
    CBoardSetPage& Page() { return m_page; }

  private:
    CBoardSetPage m_page;
};
