// VideoPlayer: plays a video file inside a parent window through the digital-video device,
// 320 x 240 at (160, 50) of the parent, with the end notice (MM_MCINOTIFY) posted to the
// parent. The video device and the program's sound compete for the sound card, so the sound
// is stopped when the video starts and started again when it is closed.
//
// Results are 1 or 0; the last device error is kept (LastError) and nothing is shown, so the
// caller takes its fallback. Owners call Close; the destructor does nothing. GUI thread.
#pragma once

#include "platform/video/mci.h"
#include "platform/win/types.h"

// How the player reaches the program's sound: stop it, reset its state and start it again for
// the main window (1 when it came up). The application installs its own at start-up; until
// then the player leaves the sound alone.
struct VideoSoundHooks {
    void (*stop)() = nullptr;
    void (*reset)() = nullptr;
    BOOL (*start)() = nullptr;
};

class VideoPlayer {
  public:
    VideoPlayer() = default;
    ~VideoPlayer() = default;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static void SetSoundHooks(const VideoSoundHooks& hooks);

    // Opens `file` in `parent` (a device already open is closed first). 1 on success.
    BOOL Open(HWND parent, LPCSTR file);
    // Stops the sound, then plays to the end with the notice to the parent. On an error the
    // device is closed. 1 on success.
    BOOL Play();
    BOOL Pause();
    // Closes the device when one is held, then resets and restarts the sound; a sound that
    // cannot be restarted is noted in the debugger output and the program runs silent.
    void Close();
    // Shows the video 320 x 240 at (x, y) of the parent.
    BOOL PutDestination(int x, int y);

    bool IsOpen() const { return m_open != 0; }
    bool IsPlaying() const { return m_playing != 0; }
    MCIDEVICEID DeviceId() const { return m_deviceId; }
    MCIERROR LastError() const { return m_lastError; }
    HWND VideoWindow() const { return m_videoWindow; }

  private:
    int m_open = 0;
    int m_playing = 0;
    MCIDEVICEID m_deviceId = 0;
    [[maybe_unused]] DWORD m_reserved = 0;
    MCIERROR m_lastError = 0;
    HWND m_videoWindow = nullptr;
    HWND m_parent = nullptr;
};
