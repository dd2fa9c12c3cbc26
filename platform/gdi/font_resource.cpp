/*
 * Adds font files to Qt's font database and removes them again, and works out dialog base units
 * from the screen's resolution. Qt removes a font by id while callers name a file, so each
 * successful add records the mapped path with its id for RemoveFontResource to search. The list is
 * shared by all threads and is touched only under fontLock.
 */
#include "platform/gdi/font_resource.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/kernel.h"
#include "platform/win/paths.h"

namespace {

struct AddedFont {
    std::string realPath;
    int id;
};

std::mutex fontLock;
std::vector<AddedFont> addedFonts;  // in the order added

// False when there is no application object or only a non-GUI one; the font and screen calls here
// depend on it.
bool HaveGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative char values other than EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

int AddFontResource(LPCSTR fileName) {
    if (!fileName || !*fileName || !HaveGuiApplication()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string real = win::MapPath(fileName);
    int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(real.c_str()));
    if (id < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    int faces = int(QFontDatabase::applicationFontFamilies(id).size());
    std::lock_guard<std::mutex> hold(fontLock);
    // Adding one file twice makes two entries, each needing its own removal.
    addedFonts.push_back({real, id});
    // Zero would read as failure, so a loaded file without listed families counts as 1.
    return faces > 0 ? faces : 1;
}

BOOL RemoveFontResource(LPCSTR fileName) {
    if (!fileName || !*fileName || !HaveGuiApplication())
        return FALSE;
    std::string name(fileName);
    bool bare = name.find_first_of("/\\") == std::string::npos;
    std::string real = win::MapPath(fileName);
    int id = -1;
    {
        std::lock_guard<std::mutex> hold(fontLock);
        // Searches from the newest entry back. A name without a slash also matches by file name
        // alone, ignoring case, so "foo.ttf" finds "/fonts/Foo.TTF".
        for (auto it = addedFonts.rbegin(); it != addedFonts.rend(); ++it) {
            if (it->realPath == real || (bare && SameNameNoCase(BaseName(it->realPath), name))) {
                id = it->id;
                // A reverse iterator's base is one element further on, so stepping once first
                // makes erase hit the matched entry.
                addedFonts.erase(std::next(it).base());
                break;
            }
        }
    }
    if (id < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return QFontDatabase::removeApplicationFont(id) ? TRUE : FALSE;
}

LONG GetDialogBaseUnits() {
    qreal dpi = 96.0;
    if (HaveGuiApplication()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchX();
    }
    // Scales 8 pixels at 96 dpi and rounds to nearest: 120 dpi gives width 10 and height 20. The
    // width goes in the low word and the height in the high word. Without a GUI application or
    // screen, 96 dpi is assumed, giving 8 and 16.
    int width = int(8.0 * dpi / 96.0 + 0.5);
    return LONG(MAKELONG(WORD(width), WORD(width * 2)));
}
