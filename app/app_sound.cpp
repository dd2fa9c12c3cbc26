// The application's sound state: the sound channels of the media engine, switched by the
// user's settings. Defined here, above both, because the application object (core) owns the
// channels while their code (media) builds on core.
#include "core/chess_app.h"
#include "media/sound_system.h"

void CChessApp::ResetSoundState() {
    if (!m_pSound) {
        SoundSwitches switches;
        switches.effects = &m_settings.values[core::kSetSoundEffects];
        switches.music = &m_settings.values[core::kSetMusic];
        switches.speech = &m_settings.values[core::kSetSpeech];
        m_pSound = new SoundSystem(switches);
    }
    m_pSound->ResetSoundState();
}

void CChessApp::DeleteSound() {
    delete m_pSound;
    m_pSound = nullptr;
}

BOOL CChessApp::StartSound(HWND window) {
    if (!m_pSound)
        ResetSoundState();
    return m_pSound->StartSound(window);
}

void CChessApp::StopSound() {
    if (m_pSound)
        m_pSound->StopSound();
}
