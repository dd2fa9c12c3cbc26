// Fonts by face name and height. A face that is not installed falls back to a metric-compatible
// free face (Arial -> Liberation Sans, Times New Roman -> Liberation Serif, Courier New ->
// Liberation Mono), any other missing face to DejaVu Sans, so text keeps its measured size.
#pragma once

#include <QFont>
#include <QString>

#include "platform/gdi/gdi_object.h"

class CFont : public CGdiObject {
  public:
    CFont() = default;
    ~CFont() override = default;

    // Height < 0: character height in pixels; > 0: cell height (ascent + descent); 0: a
    // default of 16 pixels cell height. Width, escapement, orientation and the precision and
    // quality fields are kept but do not change the drawing.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
    BOOL CreateFontIndirect(const LOGFONT* logFont);
    int GetLogFont(LOGFONT* logFont) const;
    HFONT GetHandle() const { return static_cast<HFONT>(GetSafeHandle()); }

    // The Qt font that draws this font (needs a QGuiApplication).
    QFont ToQFont() const;

    static CFont* Stock(int index);

  protected:
    void Reset() override;

  private:
    friend struct StockObjects;
    LOGFONT m_logFont;
    mutable QFont m_qfont;
    mutable bool m_resolved = false;
};

namespace gdi {
// The installed family that draws `face` (see the fallback rule above).
QString ResolveFontFamily(const QString& face);
}  // namespace gdi
