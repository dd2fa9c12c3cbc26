#include "platform/video/mci.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <map>
#include <memory>

#include "platform/afx/wnd.h"
#include "platform/win/debug.h"
#include "platform/win/window.h"

namespace {

// How long an open waits for the file to be read far enough to know it plays.
constexpr int kOpenTimeoutMs = 10000;

struct VideoDevice {
    std::unique_ptr<QMediaPlayer> player;
    std::unique_ptr<QAudioOutput> audio;
    QPointer<QVideoWidget> widget;
    std::unique_ptr<CWnd> window;  // the video window's handle, wrapping `widget`
    HWND notify = nullptr;         // where the end notice of the running play goes
    bool noticePending = false;    // the running play's end notice is not posted yet
    QMetaObject::Connection notifyConnection;
};

std::map<MCIDEVICEID, std::unique_ptr<VideoDevice>>& Devices() {
    static std::map<MCIDEVICEID, std::unique_ptr<VideoDevice>> devices;
    return devices;
}

MCIDEVICEID nextId = 1;

QWidget* WidgetOf(HWND hwnd) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->GetWidget() : nullptr;
}

VideoDevice* Find(MCIDEVICEID id) {
    auto it = Devices().find(id);
    return it == Devices().end() ? nullptr : it->second.get();
}

// Waits, handling Qt's events but not the user's input, until the player knows whether the
// media plays.
bool WaitUntilLoaded(QMediaPlayer* player) {
    auto settled = [player] {
        auto s = player->mediaStatus();
        return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia ||
               s == QMediaPlayer::InvalidMedia || player->error() != QMediaPlayer::NoError;
    };
    QElapsedTimer clock;
    clock.start();
    while (!settled() && clock.elapsed() < kOpenTimeoutMs) {
        QEventLoop loop;
        QTimer tick;
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, &loop, &QEventLoop::quit);
        QObject::connect(player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        tick.start(50);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    auto s = player->mediaStatus();
    return player->error() == QMediaPlayer::NoError &&
           (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia);
}

MCIERROR Open(DWORD_PTR flags, MCI_DGV_OPEN_PARMS* p) {
    if (!(flags & MCI_OPEN_ELEMENT) || !p->lpstrElementName)
        return MCIERR_MISSING_PARAMETER;
    QWidget* parent = (flags & MCI_DGV_OPEN_PARENT) ? WidgetOf(p->hWndParent) : nullptr;
    if ((flags & MCI_DGV_OPEN_PARENT) && !parent)
        return MCIERR_NO_WINDOW;
    QString path = QString::fromLocal8Bit(p->lpstrElementName);
    if (!QFileInfo(path).isFile())
        return MCIERR_FILE_NOT_FOUND;
    // The FFmpeg backend decodes AVI files itself; the GStreamer one depends on plugins that
    // may be missing. Chosen before the first player exists, unless the user chose.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    auto device = std::make_unique<VideoDevice>();
    device->player = std::make_unique<QMediaPlayer>();
    if (!device->player->isAvailable())
        return MCIERR_HARDWARE;
    // A sound track is heard on the default audio device. With none (no sound server, no
    // card) the media back end's audio renderer writes to a device that never opened and
    // crashes, so the clip then plays without an audio output: silently, to its end.
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    if (!speaker.isNull()) {
        device->audio = std::make_unique<QAudioOutput>(speaker);
        device->player->setAudioOutput(device->audio.get());
    }
    device->widget = new QVideoWidget(parent);  // owned by the parent while it lives
    device->widget->hide();
    device->widget->setGeometry(0, 0, 320, 240);
    device->player->setVideoOutput(device->widget.data());
    device->player->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (!WaitUntilLoaded(device->player.get())) {
        win::DebugPrintf("mci: cannot open %s: %s", p->lpstrElementName,
                         device->player->errorString().toLocal8Bit().constData());
        device->player->setVideoOutput(static_cast<QObject*>(nullptr));
        delete device->widget.data();
        return MCIERR_INVALID_FILE;
    }
    device->window = std::make_unique<CWnd>();
    device->window->AttachWidget(device->widget.data(), 0);
    MCIDEVICEID id = nextId++;
    p->wDeviceID = id;
    Devices()[id] = std::move(device);
    return 0;
}

MCIERROR Close(MCIDEVICEID id) {
    auto it = Devices().find(id);
    if (it == Devices().end())
        return MCIERR_INVALID_DEVICE_ID;
    std::unique_ptr<VideoDevice> device = std::move(it->second);
    Devices().erase(it);
    QObject::disconnect(device->notifyConnection);
    // A play cut short by the close still tells its window, as aborted: whoever waits for the
    // end of the clip learns that it is over.
    if (device->noticePending && device->notify)
        PostMessage(device->notify, MM_MCINOTIFY, MCI_NOTIFY_ABORTED, LPARAM(id));
    device->player->stop();
    device->player->setVideoOutput(static_cast<QObject*>(nullptr));
    device->window.reset();
    delete device->widget.data();
    return 0;
}

MCIERROR Play(MCIDEVICEID id, VideoDevice* d, DWORD_PTR flags, MCI_PLAY_PARMS* p) {
    QObject::disconnect(d->notifyConnection);
    d->notify = (flags & MCI_NOTIFY) && p ? reinterpret_cast<HWND>(p->dwCallback) : nullptr;
    d->noticePending = d->notify != nullptr;
    if (d->notify) {
        HWND to = d->notify;
        d->notifyConnection = QObject::connect(
            d->player.get(), &QMediaPlayer::mediaStatusChanged, d->player.get(),
            [id, to, d](QMediaPlayer::MediaStatus s) {
                if (s != QMediaPlayer::EndOfMedia && s != QMediaPlayer::InvalidMedia)
                    return;
                d->noticePending = false;
                PostMessage(
                    to, MM_MCINOTIFY,
                    s == QMediaPlayer::EndOfMedia ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE,
                    LPARAM(id));
            });
    }
    if (d->widget) {
        d->widget->show();
        d->widget->raise();
    }
    d->player->play();
    return d->player->error() == QMediaPlayer::NoError ? 0 : MCIERR_HARDWARE;
}

}  // namespace

MCIERROR mciSendCommand(MCIDEVICEID id, UINT command, DWORD_PTR flags, DWORD_PTR param) {
    if (command == MCI_OPEN)
        return param ? Open(flags, reinterpret_cast<MCI_DGV_OPEN_PARMS*>(param))
                     : MCIERR_MISSING_PARAMETER;
    if (command == MCI_CLOSE)
        return Close(id);
    VideoDevice* d = Find(id);
    if (!d)
        return MCIERR_INVALID_DEVICE_ID;
    switch (command) {
        case MCI_WINDOW: {
            auto* p = reinterpret_cast<MCI_DGV_WINDOW_PARMS*>(param);
            if (!(flags & MCI_DGV_WINDOW_HWND) || !p)
                return MCIERR_MISSING_PARAMETER;
            QWidget* parent = WidgetOf(p->hWnd);
            if (!parent || !d->widget)
                return MCIERR_NO_WINDOW;
            if (d->widget->parentWidget() != parent) {
                bool shown = d->widget->isVisible();
                d->widget->setParent(parent);
                d->widget->setVisible(shown);
            }
            return 0;
        }
        case MCI_STATUS: {
            auto* p = reinterpret_cast<MCI_DGV_STATUS_PARMS*>(param);
            if (!(flags & MCI_STATUS_ITEM) || !p)
                return MCIERR_MISSING_PARAMETER;
            if (p->dwItem != MCI_DGV_STATUS_HWND)
                return MCIERR_UNRECOGNIZED_COMMAND;
            p->dwReturn = reinterpret_cast<DWORD_PTR>(d->window ? d->window->m_hWnd : nullptr);
            return 0;
        }
        case MCI_PUT: {
            auto* p = reinterpret_cast<MCI_DGV_PUT_PARMS*>(param);
            if (!(flags & MCI_DGV_PUT_DESTINATION) || !(flags & MCI_DGV_RECT) || !p)
                return MCIERR_MISSING_PARAMETER;
            if (d->widget)
                d->widget->setGeometry(p->rc.left, p->rc.top, p->rc.right, p->rc.bottom);
            return 0;
        }
        case MCI_PLAY:
            return Play(id, d, flags, reinterpret_cast<MCI_PLAY_PARMS*>(param));
        case MCI_PAUSE:
            d->player->pause();
            return 0;
        default:
            return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

namespace win {
int OpenVideoDevices() {
    return int(Devices().size());
}
}  // namespace win
