// A talking character: a phased sprite whose rows are mouth pictures. Speak loads the speech's
// lip-sync record (lip_sync.h) and queues it; the owner calls Tick on every timer tick or loop
// step, which plays the record's clip on the voice channel (9) and steps the mouth rows by
// their durations, counted on the millisecond clock in ticks of 1/60 s (missed calls skip rows,
// they never stretch a speech). Up to 20 speeches wait in order; each starts in the Tick that
// finishes the one before.
//
// A speech whose record is missing or damaged is not queued. A missing clip is reported to the
// debugger output and "9002" is said in its place, so the mouth still moves; clip id 0 says
// nothing while the mouth follows its rows. GUI thread only; the sprite has no timer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/phased_sprite.h"

class BagArchive;

// The archive that lip-sync records are read through (10 stream slots), opened on "syncf.bag"
// and then "sync.bag" in the install folder for each load and closed after it.
BagArchive& LipSyncBag();

class CTalkingSprite : public CPhasedSprite {
    DECLARE_SERIAL(CTalkingSprite)

  public:
    static constexpr int kQueueSize = 20;
    static constexpr int kVoiceChannel = 9;
    // A record image: 6 + 4 x N bytes as lip_sync.h lays them out.
    using Record = std::vector<std::uint8_t>;

    CTalkingSprite();
    // Stops the voice and empties the queue.
    ~CTalkingSprite() override;

    // CPhasedSprite's, then nothing queued or playing, rows 0 and the time mark now.
    void Reset() override;

    // LoadLipSync, then Enqueue on success.
    void Speak(int speechId);
    // Reads "<id>.rls" into the record being loaded: 1, or 0 when it is in neither archive or
    // is damaged (count 0, shorter than its count says).
    int LoadLipSync(int speechId);
    // Queues a copy of the record at the tail; a null record, or one when 20 wait, is dropped.
    void Enqueue(std::unique_ptr<Record> record);
    // Starts the head speech when none runs, then steps the rows of the running one.
    void Tick();
    BOOL IsSpeaking() const { return m_count > 0; }
    BOOL IsQueueFull() const { return m_count == kQueueSize; }
    // Stops the voice at once, drops every queued speech and shows row 0.
    void StopSpeaking();

    // ---- What the owner and tests read ----------------------------------------------------
    int GetQueueCount() const { return m_count; }
    int GetRestRow() const { return m_restRow; }
    int GetCurrentRow() const { return m_currentRow; }
    int GetEntryIndex() const { return m_entry; }
    // The clip id of the speech that runs, or -1.
    int GetCurrentClip() const;
    // Ticks since the time mark, in sixtieths of a second.
    DWORD GetTicks() const;

  protected:
    void StartNext();
    void FinishCurrent();

  private:
    void ClearQueue();
    int RowFor(int entry) const;

    int m_startTick = 0;
    int m_entryBase = 0;
    std::array<std::unique_ptr<Record>, kQueueSize> m_queue;
    std::int16_t m_head = 0;
    std::int16_t m_tail = 0;
    std::int16_t m_count = 0;
    const Record* m_pCurrent = nullptr;  // the head record while it plays
    int m_voiceStarted = 0;
    std::int16_t m_currentRow = 0;
    std::int16_t m_restRow = 0;
    std::int16_t m_entry = 0;
    std::unique_ptr<Record> m_pLoading;
    DWORD m_timeMark = 0;
};

class COSBDlg;

// Loads the talking queen's picture (`rows` mouth cells in one column) from `archive` in the
// data folder into `queen`, placed at `at` in `owner` and showing row 0. False when it cannot be
// read; the caller still owns the sprite.
bool LoadTalkingQueen(CTalkingSprite* queen, LPCSTR archive, LPCSTR picture, POINT at, int rows,
                      COSBDlg* owner);
