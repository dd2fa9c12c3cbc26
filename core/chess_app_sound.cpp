// The application's sound operations, forwarded to the sound channels the program's maker
// made. Without channels (no maker: tools and tests of the core) every call does nothing.
#include "core/chess_app.h"

#include <string>
#include <vector>

namespace {
SoundServiceMaker soundMaker = nullptr;
}

void CChessApp::SetSoundMaker(SoundServiceMaker maker) {
    soundMaker = maker;
}

// The first call with a maker creates the channels and hands over the addresses of three settings
// values, so m_settings must stay in place while the channels use them. Later calls reset the
// existing channels.
void CChessApp::ResetSoundState() {
    if (!m_pSound && soundMaker) {
        m_pSound =
            soundMaker(&m_settings.values[core::kSetSoundEffects],
                       &m_settings.values[core::kSetMusic], &m_settings.values[core::kSetSpeech]);
    }
    if (m_pSound)
        m_pSound->ResetSoundState();
}

void CChessApp::DeleteSound() {
    delete m_pSound;
    // Cleared so that the next ResetSoundState makes new channels and the calls in between do
    // nothing.
    m_pSound = nullptr;
}

BOOL CChessApp::StartSound(HWND window) {
    return m_pSound ? m_pSound->StartSound(window) : FALSE;
}
void CChessApp::StopSound() {
    if (m_pSound)
        m_pSound->StopSound();
}
// ---- The clips started, for the automation ("channel:id", oldest first) --------------------

namespace {
std::vector<std::string>& StartedClips() {
    static std::vector<std::string> started;
    return started;
}
// The id last loaded into each channel, which PlayChannel needs because it is given no id. A
// channel outside 0 to 9 shares slot 0, so 12 reads and writes the entry of channel 0.
std::string& LoadedClip(int channel) {
    static std::string loaded[10];
    return loaded[channel >= 0 && channel < 10 ? channel : 0];
}
void NoteStarted(int channel, const std::string& id) {
    // With 4096 entries waiting, further starts are dropped until TakeStartedClips empties the
    // list.
    if (StartedClips().size() < 4096)
        StartedClips().push_back(std::to_string(channel) + ":" + id);
}
}  // namespace

std::vector<std::string> CChessApp::TakeStartedClips() {
    std::vector<std::string> out;
    // The swap leaves the shared list empty, so a start is handed out once.
    out.swap(StartedClips());
    return out;
}

BOOL CChessApp::LoadClip(int channel, const char* id) {
    const BOOL loaded = m_pSound ? m_pSound->LoadClip(channel, id) : FALSE;
    // A failed load clears the id, so a later PlayChannel does not note a clip that is not there.
    LoadedClip(channel) = loaded && id ? id : "";
    return loaded;
}
BOOL CChessApp::PreloadClips() {
    return m_pSound ? m_pSound->PreloadClips() : FALSE;
}
BOOL CChessApp::RestoreChannels() {
    return m_pSound ? m_pSound->RestoreChannels() : FALSE;
}
void CChessApp::ReleaseChannel(int channel) {
    if (m_pSound)
        m_pSound->ReleaseChannel(channel);
}
void CChessApp::PlayClip(int channel, const char* id, LONG volume, DWORD flags) {
    if (!m_pSound)
        return;
    m_pSound->PlayClip(channel, id, volume, flags);
    // Noted only when the channel plays after the call, so a clip that did not start leaves no
    // entry.
    if (id && m_pSound->IsChannelPlaying(channel))
        NoteStarted(channel, id);
}
void CChessApp::PlayChannel(int channel, LONG volume, DWORD flags, BOOL gated) {
    if (!m_pSound)
        return;
    // Read before the call, since afterwards a new start looks the same as a channel that was
    // playing already; the latter is not noted again.
    const bool was = m_pSound->IsChannelPlaying(channel);
    m_pSound->PlayChannel(channel, volume, flags, gated);
    if (!was && m_pSound->IsChannelPlaying(channel) && !LoadedClip(channel).empty())
        NoteStarted(channel, LoadedClip(channel));
}
void CChessApp::ReplayChannel(int channel) {
    if (m_pSound)
        m_pSound->ReplayChannel(channel);
}
void CChessApp::StopChannel(int channel) {
    if (m_pSound)
        m_pSound->StopChannel(channel);
}
void CChessApp::PauseChannel(int channel) {
    if (m_pSound)
        m_pSound->PauseChannel(channel);
}
void CChessApp::FadeChannel(int channel, LONG step) {
    if (m_pSound)
        m_pSound->FadeChannel(channel, step);
}
bool CChessApp::IsChannelPlaying(int channel) const {
    return m_pSound && m_pSound->IsChannelPlaying(channel);
}
bool CChessApp::IsSoundChannelEnabled(int channel) const {
    return m_pSound && m_pSound->IsSoundChannelEnabled(channel);
}
