// Two off-screen views that a document template may name: the game information view, a
// background picture with a list of sprites over it, and the game graph view, one bar per ply of
// the current line drawn through a world plot, with scroll bars and scale buttons; a click on a
// bar shows that ply's position on the board.
#pragma once

#include <atomic>
#include <vector>

#include "media/osb_view.h"
#include "media/sprite.h"

class CButton;
class CDIB;
class CScrollBar;
class WorldPlot;

// The views' window texts, which their title frames show.

// Each view's handle while its window exists.
extern std::atomic<HWND> g_hGameInfoView;
extern std::atomic<HWND> g_hGameGraphView;

class CGameInfoView : public COSBView {
    DECLARE_DYNCREATE(CGameInfoView)

  public:
    // Sets open-views bit 1.
    CGameInfoView();
    ~CGameInfoView() override;

    void OnInitialUpdate() override;
    // The background opaque within the rectangle (null: all), then the sprites head to tail.
    void RenderRect(const RECT* rect) override;

    // Takes `background` (owned from here on; null is refused), makes a back buffer in its size
    // and colours, and shows it with the sprites. 1, or 0 when no back buffer could be made.
    int SetBackground(CDIB* background);
    // The same for picture `member` of "gfx.bag" in the data folder; 0 when it cannot be read.
    int LoadBackground(LPCSTR member);
    CDIB* GetBackground() const { return m_pBackground; }
    // The sprites shown over the background; their owner is the caller.
    CSpriteList& GetSpriteList() { return m_sprites; }

  protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

  private:
    CDIB* m_pBackground = nullptr;
    CSpriteList m_sprites;
    int m_firstSize = 1;
};

class CGameGraphView : public COSBView {
    DECLARE_DYNCREATE(CGameGraphView)

  public:
    // Control ids.
    static constexpr UINT kHScrollId = 127;
    static constexpr UINT kVScrollId = 128;
    static constexpr UINT kFirstButtonId = 129;  // V1 V2 V3 H1 H2 H3 *
    static constexpr UINT kLastButtonId = 135;
    static constexpr int kButtonCount = 7;
    // Bars pointing up on the screen, and bars pointing down: the colours a click recognises.
    static constexpr COLORREF kUpBarColor = 0xFF0000;
    static constexpr COLORREF kDownBarColor = 0x0000FF;
    // What is erased and redrawn after each change, and the chart's viewport within it.
    static constexpr RECT kGraphArea{50, 50, 365, 265};
    static constexpr RECT kViewport{50, 50, 300, 250};

    // Sets open-views bit 128.
    CGameGraphView();
    ~CGameGraphView() override;

    void OnInitialUpdate() override;

    // A new random value for every ply of the current line (index = ply; index 0, the start
    // position, has none and stays 0): sign -1 for an odd rand(), value = (rand() % 100) x sign
    // + (rand() % 100) x 0.1 + 1.0, the three calls in that order.
    void MakeTestValues();
    // Erases the graph area and draws the bars, the frame and the axes through a client DC.
    void Redraw();

    // One entry per line position (index = ply).
    const std::vector<float>& Values() const { return m_values; }
    // The chart of the last drawing (null before the first).
    const WorldPlot* Chart() const { return m_pChart; }
    float WorldX0() const { return m_x0; }
    float WorldY0() const { return m_y0; }
    float WorldX1() const { return m_x1; }
    float WorldY1() const { return m_y1; }
    float HScale() const { return m_hScale; }
    float VScale() const { return m_vScale; }
    int Sign() const { return m_sign; }

  protected:
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnButton(UINT id);
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnDestroy() override;

  private:
    void CreateControls();
    // Line steps move `bar`'s thumb by 1 and both bounds by `line`, page steps by 5 and 5 x
    // `line`; a thumb drag moves only the thumb. Whether the bounds moved.
    static bool Scroll(CScrollBar* bar, UINT code, UINT pos, float line, float* low, float* high);

    CDIB* m_pBackground = nullptr;  // never set: the graph has no picture
    CSpriteList m_sprites;
    WorldPlot* m_pChart = nullptr;
    std::vector<float> m_values;
    CScrollBar* m_pHScroll = nullptr;
    CScrollBar* m_pVScroll = nullptr;
    CButton* m_buttons[kButtonCount] = {};
    float m_x0 = 0.0f;
    float m_y0 = 0.0f;
    float m_x1 = 0.0f;
    float m_y1 = 0.0f;
    float m_hScale = 1.0f;
    float m_vScale = 1.0f;
    int m_sign = -1;
    int m_count = 0;
};
