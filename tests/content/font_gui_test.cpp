// The figurine font as the program loads it: through the font database, by file, with the
// chess glyphs at both sets of figurine code points.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>

#include <filesystem>

#include "content/font.h"
#include "content/generator.h"

namespace fs = std::filesystem;
using namespace content;

TEST(FigurineFont, HasTheFigurinesAndTheLettersUnderItsOwnName) {
    int argc = 1;
    char name[] = "font_gui_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const fs::path dir = fs::temp_directory_path() / ("kestrix-font-" + std::to_string(::getpid()));
    std::string error;
    ASSERT_TRUE(MakeFont(DefaultFontInputs(KESTRIX_CONTENT_SOURCE), dir.string(),
                         (dir / "scratch").string(), &error))
        << error;
    const QString file = QString::fromStdString((dir / kFontFile).string());
    const int id = QFontDatabase::addApplicationFont(file);
    ASSERT_GE(id, 0);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{"Kestrix"});
    QRawFont raw(file, 20);
    ASSERT_TRUE(raw.isValid());
    for (char16_t i = 0; i < 10; ++i) {
        EXPECT_TRUE(raw.supportsCharacter(QChar(char16_t(0x81 + i)))) << int(i);
        EXPECT_TRUE(raw.supportsCharacter(QChar(char16_t(0xE081 + i)))) << int(i);
        // Both code points draw the same piece: the one the Unicode chess block has there.
        const char16_t piece = (i < 5 ? 0x2654 : 0x265A) + (u"\x03\x00\x04\x01\x02"[i % 5]);
        const auto a =
            raw.pathForGlyph(raw.glyphIndexesForString(QString(QChar(char16_t(0x81 + i))))[0]);
        const auto b = raw.pathForGlyph(raw.glyphIndexesForString(QString(QChar(piece)))[0]);
        EXPECT_EQ(a.boundingRect(), b.boundingRect()) << int(i);
    }
    for (QChar c : QStringLiteral("abcdefgh12345678xO-=+#KQRBN.()"))
        EXPECT_TRUE(raw.supportsCharacter(c)) << int(c.unicode());
    std::string licence;
    ASSERT_TRUE(ReadFile((dir / kFontLicenceFile).string(), &licence));
    EXPECT_NE(licence.find("Bitstream"), std::string::npos);
    QFontDatabase::removeApplicationFont(id);
    fs::remove_all(dir);
}
