/*
 * Turns a Windows-style font description into a Qt font. Creation only stores the LOGFONT and
 * registers a handle; the work of choosing a family and size waits until ToQFont is first called.
 * That result is kept until the description is replaced or reset, both of which clear m_resolved.
 */
#include "platform/gdi/font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cstring>

namespace gdi {

// An installed face wins over the table. The table compares in lower case, so "ARIAL" finds its
// twin, but a twin is returned only if it is installed. An empty name goes to the final default,
// which is returned without a lookup.
QString ResolveFontFamily(const QString& face) {
    if (!face.isEmpty() && QFontDatabase::hasFamily(face))
        return face;
    static const struct {
        const char* face;
        const char* fallback;
    } kMetricTwins[] = {
        {"arial", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
    };
    const QString lower = face.toLower();
    for (const auto& twin : kMetricTwins) {
        if (lower == QLatin1String(twin.face) && QFontDatabase::hasFamily(twin.fallback))
            return QString::fromLatin1(twin.fallback);
    }
    return QStringLiteral("DejaVu Sans");
}

}  // namespace gdi

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // Copies at most LF_FACESIZE - 1 characters; CreateFontIndirect writes the terminator in the
    // last place, so a longer name is cut.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Refuses a null description and stock fonts, leaving the current font as it was.
BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) {
    if (!logFont || IsStock())
        return FALSE;
    DeleteObject();
    m_logFont = *logFont;
    m_logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    // Without this, ToQFont would go on returning the font built from the previous description.
    m_resolved = false;
    RegisterHandle();
    return TRUE;
}

int CFont::GetLogFont(LOGFONT* logFont) const {
    if (!logFont || !GetSafeHandle())
        return 0;
    *logFont = m_logFont;
    return sizeof(LOGFONT);
}

QFont CFont::ToQFont() const {
    if (m_resolved)
        return m_qfont;
    QFont font(gdi::ResolveFontFamily(QString::fromLatin1(m_logFont.lfFaceName)));
    // Qt's weights use the same 100..900 scale; 0 means the default.
    const int weight =
        m_logFont.lfWeight <= 0 ? FW_NORMAL : std::clamp(int(m_logFont.lfWeight), 100, 900);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(m_logFont.lfItalic != 0);
    font.setUnderline(m_logFont.lfUnderline != 0);
    font.setStrikeOut(m_logFont.lfStrikeOut != 0);
    font.setKerning(false);
    if (m_logFont.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    const int height = m_logFont.lfHeight;
    if (height < 0) {
        // A negative height is already the character size: -12 gives 12 pixels.
        font.setPixelSize(-height);
    } else {
        // A cell height: find the character size whose ascent + descent is that height.
        const int cell = height == 0 ? 16 : height;
        font.setPixelSize(cell);
        const int measured = QFontMetrics(font).height();
        // Scales the size by wanted over measured height, rounded to nearest. For a cell of 20
        // that measures 24, (400 + 12) / 24 gives 17. The lower bound of 1 keeps the pixel size
        // valid for Qt.
        if (measured > 0 && measured != cell)
            font.setPixelSize(std::max(1, (cell * cell + measured / 2) / measured));
    }
    m_qfont = font;
    m_resolved = true;
    return m_qfont;
}

void CFont::Reset() {
    m_logFont = LOGFONT{};
    // m_qfont may keep its old value, as it is not read while this is false.
    m_resolved = false;
}
