/*
 * Drives one MCI digital-video device from opening to closing, keeping its id, the open and
 * playing flags and the last error between calls. Open takes the device, ties it to the parent
 * window and places the picture; Play then silences the program's sound through hooks that all
 * players share, and Close gives both the device and the sound back. A failed command leaves its
 * code in m_lastError and makes the method return 0.
 */
#include "media/video_player.h"

#include "platform/win/debug.h"

namespace {
VideoSoundHooks soundHooks;
}

void VideoPlayer::SetSoundHooks(const VideoSoundHooks& hooks) {
    soundHooks = hooks;
}

BOOL VideoPlayer::Open(HWND parent, LPCSTR file) {
    // Close also resets and restarts the sound, so opening over a held device runs those hooks
    // too.
    if (m_deviceId)
        Close();
    m_parent = parent;

    MCI_DGV_OPEN_PARMS open;
    open.lpstrElementName = file;
    open.dwStyle = 0x40000000;  // a child window
    open.hWndParent = parent;
    m_lastError = mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_DGV_OPEN_PARENT | MCI_WAIT,
                                 DWORD_PTR(&open));
    if (m_lastError)
        return 0;
    m_deviceId = open.wDeviceID;

    MCI_DGV_WINDOW_PARMS window;
    window.hWnd = parent;
    m_lastError =
        mciSendCommand(m_deviceId, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, DWORD_PTR(&window));
    if (m_lastError)
        return 0;  // the device stays until the next Open or Close

    MCI_DGV_STATUS_PARMS status;
    status.dwItem = MCI_DGV_STATUS_HWND;
    m_lastError =
        mciSendCommand(m_deviceId, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, DWORD_PTR(&status));
    if (m_lastError) {
        mciSendCommand(m_deviceId, MCI_CLOSE, 0, 0);
        m_deviceId = 0;
        return 0;
    }
    m_videoWindow = reinterpret_cast<HWND>(status.dwReturn);
    PutDestination(160, 50);
    m_open = 1;
    return 1;
}

BOOL VideoPlayer::PutDestination(int x, int y) {
    MCI_DGV_PUT_PARMS put;
    // MCI takes the last two members as width and height, not right and bottom: (160, 50) covers x
    // 160 to 480 and y 50 to 290.
    put.rc = RECT{x, y, 320, 240};
    m_lastError = mciSendCommand(
        m_deviceId, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT, DWORD_PTR(&put));
    return m_lastError ? 0 : 1;
}

BOOL VideoPlayer::Play() {
    if (soundHooks.stop)
        soundHooks.stop();
    MCI_PLAY_PARMS play;
    play.dwCallback = reinterpret_cast<DWORD_PTR>(m_parent);
    // With MCI_NOTIFY and no MCI_WAIT the call returns once playing starts; the end notice goes to
    // the window in dwCallback.
    m_lastError = mciSendCommand(m_deviceId, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&play));
    if (m_lastError) {
        if (m_deviceId)
            mciSendCommand(m_deviceId, MCI_CLOSE, 0, 0);
        // A zero id keeps Close from closing the device again. Close is still needed, since it
        // restarts the sound stopped above.
        m_deviceId = 0;
        m_open = 0;
        return 0;
    }
    m_playing = 1;
    return 1;
}

BOOL VideoPlayer::Pause() {
    MCI_GENERIC_PARMS pause;
    m_lastError = mciSendCommand(m_deviceId, MCI_PAUSE, MCI_WAIT, DWORD_PTR(&pause));
    if (m_lastError) {
        if (m_deviceId)
            mciSendCommand(m_deviceId, MCI_CLOSE, 0, 0);
        m_deviceId = 0;
        m_open = 0;
        return 0;
    }
    m_playing = 0;
    return 1;
}

void VideoPlayer::Close() {
    if (m_deviceId) {
        mciSendCommand(m_deviceId, MCI_CLOSE, MCI_WAIT, 0);
        m_deviceId = 0;
    }
    m_open = 0;
    m_playing = 0;
    m_videoWindow = nullptr;
    // The sound devices the video reset are given back (also after a failed open or play).
    if (soundHooks.reset)
        soundHooks.reset();
    if (soundHooks.start && !soundHooks.start())
        OutputDebugString("oh, no! couldn't restart direct sound!\r\n");
}
