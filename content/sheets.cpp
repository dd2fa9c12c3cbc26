/*
 * Draws a specimen of the figurine font and then runs the program's other sheet makers into the
 * same folder. The font is read from the stage, so it has to be there before MakeSheets is called.
 * The makers share one error string and run in a fixed order, where a failure ends the chain.
 */
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <filesystem>

#include "content/font.h"
#include "content/jobs.h"
#include "content/screens.h"
#include "content/sets2d.h"
#include "content/sets3d.h"

namespace content {

namespace {

// The figurine font: each glyph at both of its code points, and a move list line.
bool FontSheet(const Paths& paths, const std::string& folder, std::string* error) {
    const QString file = QString::fromStdString(paths.stage + "/kestrix/" + kFontFile);
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0) {
        *error = "the figurine font cannot be loaded: " + file.toStdString();
        return false;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QFont font(families.value(0), 28);
    QFont label(QStringLiteral("DejaVu Sans"), 10);
    QImage sheet(760, 300, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setPen(Qt::black);
    p.setFont(label);
    p.drawText(10, 20,
               QStringLiteral("Figurine font \"%1\": bytes 0x81-0x8A at U+0081.. (top) "
                              "and U+E081.. (middle)")
                   .arg(families.value(0)));
    for (int i = 0; i < 10; ++i) {
        // Ten columns 72 pixels apart, one for each code from 0x81 to 0x8A.
        const int x = 20 + i * 72;
        p.setFont(label);
        p.drawText(x, 50, QStringLiteral("0x%1").arg(0x81 + i, 0, 16));
        p.setFont(font);
        p.drawText(x, 100, QString(QChar(char16_t(0x81 + i))));
        p.drawText(x, 160, QString(QChar(char16_t(0xE081 + i))));
    }
    p.setFont(font);
    // The escapes stand where a move list has its piece letters, which shows whether the glyphs
    // sit well beside ordinary text.
    p.drawText(20, 240, QString::fromUtf16(u"1. e4 e5 2. \uE083f3 \uE088c6 3. \uE081b5 a6"));
    p.end();
    // Taken out after the painter has ended, so the font is still registered while text is drawn
    // with it.
    QFontDatabase::removeApplicationFont(id);
    if (!sheet.save(QString::fromStdString(folder + "/font.png"))) {
        *error = "cannot write " + folder + "/font.png";
        return false;
    }
    return true;
}

}  // namespace

bool MakeSheets(const Paths& paths, const std::string& folder, std::string* error) {
    std::filesystem::create_directories(folder);
    // The && chain keeps the error of the first maker that fails, since no later one runs to
    // overwrite it.
    return FontSheet(paths, folder, error) && MakeSet2DSheets(paths, folder, error) &&
           MakeScreenSheets(paths, folder, error) && MakeSet3DSheets(paths, folder, error) &&
           MakeSpeechSheets(paths, folder, error) && MakeSceneSheets(paths, folder, error);
}

}  // namespace content
