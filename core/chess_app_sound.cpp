// The application's sound operations, forwarded to the sound channels the program's maker
// made. Without channels (no maker: tools and tests of the core) every call does nothing.
#include "core/chess_app.h"

namespace {
SoundServiceMaker soundMaker = nullptr;
}

void CChessApp::SetSoundMaker(SoundServiceMaker maker) {
    soundMaker = maker;
}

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
    m_pSound = nullptr;
}

BOOL CChessApp::StartSound(HWND window) {
    return m_pSound ? m_pSound->StartSound(window) : FALSE;
}
void CChessApp::StopSound() {
    if (m_pSound)
        m_pSound->StopSound();
}
BOOL CChessApp::LoadClip(int channel, const char* id) {
    return m_pSound ? m_pSound->LoadClip(channel, id) : FALSE;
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
    if (m_pSound)
        m_pSound->PlayClip(channel, id, volume, flags);
}
void CChessApp::PlayChannel(int channel, LONG volume, DWORD flags, BOOL gated) {
    if (m_pSound)
        m_pSound->PlayChannel(channel, volume, flags, gated);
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
