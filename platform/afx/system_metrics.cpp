/*
 * Answers from a table of overrides first, then from the primary screen or the widget style, and
 * with 0 when none of them can tell.
 */
#include "platform/afx/system_metrics.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <map>

namespace {
// Built on first use, so a call from another static object's constructor still finds a ready map.
std::map<int, int>& Overrides() {
    static std::map<int, int> overrides;
    return overrides;
}
}  // namespace

void win::SetSystemMetric(int index, int value) {
    Overrides()[index] = value;
}

void win::ClearSystemMetrics() {
    Overrides().clear();
}

int GetSystemMetrics(int index) {
    // Comes before the qApp test, so an override answers without a Qt application too, even for an
    // index the switch does not list.
    if (auto it = Overrides().find(index); it != Overrides().end())
        return it->second;
    if (!qApp)
        return 0;
    QStyle* style = QApplication::style();
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            QScreen* screen = QGuiApplication::primaryScreen();
            if (!screen)
                return 0;
            return index == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
        }
        case SM_CYCAPTION:
            return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return style ? style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) : 0;
        default:
            return 0;
    }
}
