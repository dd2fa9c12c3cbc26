/*
 * Makes a sprite's picture rows follow a spoken clip. Speak loads a lip-sync record and puts it in
 * a ring queue; Tick, which has to be called regularly, starts the record at the head, plays its
 * voice clip and steps through its timed entries, each of which selects a row. FinishCurrent shows
 * the rest row and frees the slot. The playing record stays in its slot and is counted until then,
 * and m_pCurrent merely points to it. Times are ticks since m_timeMark, which is set anew after
 * each speech.
 */
#include "media/talking_sprite.h"

#include <cstring>
#include <string>

#include "core/chess_app.h"
#include "media/bag_archive.h"
#include "media/lip_sync.h"
#include "media/media_host.h"
#include "platform/win/debug.h"
#include "platform/win/time.h"

IMPLEMENT_SERIAL(CTalkingSprite, CPhasedSprite, 0)

namespace {
constexpr int kLipSyncSlots = 10;
constexpr char kFirstArchive[] = "syncf.bag";
constexpr char kSecondArchive[] = "sync.bag";
constexpr char kMissingClip[] = "9002";
}  // namespace

// One archive object shared by all talking sprites; LoadLipSync closes it before returning.
BagArchive& LipSyncBag() {
    static BagArchive archive;
    return archive;
}

CTalkingSprite::CTalkingSprite() {
    Reset();
}

CTalkingSprite::~CTalkingSprite() {
    StopSpeaking();
}

void CTalkingSprite::ClearQueue() {
    for (auto& slot : m_queue)
        slot.reset();
    // The slots own the records, so m_pCurrent would dangle if it were not cleared with them.
    m_head = m_tail = m_count = 0;
    m_pCurrent = nullptr;
}

void CTalkingSprite::Reset() {
    CPhasedSprite::Reset();
    ClearQueue();
    m_startTick = m_entryBase = 0;
    m_currentRow = m_restRow = m_entry = 0;
    m_voiceStarted = 0;
    m_timeMark = timeGetTime();
}

DWORD CTalkingSprite::GetTicks() const {
    // 3/50 of a millisecond count is 60 ticks a second: 500 ms gives 30. The unsigned subtraction
    // stays right when timeGetTime wraps past zero between the two readings.
    return (timeGetTime() - m_timeMark) * 3u / 50u;
}

int CTalkingSprite::GetCurrentClip() const {
    return m_pCurrent ? lipsync::ClipOf(m_pCurrent->data()) : -1;
}

void CTalkingSprite::Speak(int speechId) {
    if (LoadLipSync(speechId))
        Enqueue(std::move(m_pLoading));
}

int CTalkingSprite::LoadLipSync(int speechId) {
    m_pLoading.reset();
    const std::string member = lipsync::MemberName(speechId);
    const std::string folder = media::InstallFolder();
    BagArchive& bag = LipSyncBag();
    BagStream* stream = nullptr;
    // The first archive that has the member wins, and the break leaves it open for the reads
    // below. A failed attempt closes the bag, so nothing is open at the early return.
    for (const char* archive : {kFirstArchive, kSecondArchive}) {
        if (bag.OpenInFolder(folder.c_str(), archive, kLipSyncSlots, 0) &&
            (stream = bag.OpenMember(member.c_str())) != nullptr)
            break;
        bag.Close();
    }
    if (!stream)
        return 0;
    // The header with the first entry tells the record's size; a record shorter than that, or
    // with no entries, counts as missing.
    std::uint8_t head[lipsync::kHeaderSize + lipsync::kEntrySize] = {};
    const std::size_t claimed =
        stream->size >= sizeof head && bag.Read(stream, head, int(sizeof head))
            ? lipsync::ClaimedSize(head, sizeof head)
            : 0;
    auto record = std::make_unique<Record>(head, head + sizeof head);
    // The claimed size is checked against the stream before the record is resized: a record
    // claiming 100 bytes in an 80-byte member is refused.
    bool ok = claimed != 0 && claimed <= stream->size;
    if (ok) {
        record->resize(claimed);
        // The first entry came in with the header, so a record that claims no more than those
        // bytes has nothing left to read.
        const int rest = int(claimed - sizeof head);
        ok = rest == 0 || bag.Read(stream, record->data() + sizeof head, rest);
    }
    bag.CloseMember(stream);
    bag.Close();
    if (!ok) {
        win::DebugPrintf("lip-sync record %s is damaged\r\n", member.c_str());
        return 0;
    }
    m_pLoading = std::move(record);
    return 1;
}

void CTalkingSprite::Enqueue(std::unique_ptr<Record> record) {
    // When the queue is full the new speech is dropped and those already waiting are kept.
    if (!record || m_count == kQueueSize)
        return;
    m_queue[std::size_t(m_tail)] = std::make_unique<Record>(*record);
    m_tail = std::int16_t((m_tail + 1) % kQueueSize);
    ++m_count;
}

int CTalkingSprite::RowFor(int entry) const {
    if (!m_pCurrent)
        return m_restRow;
    const std::uint16_t row = lipsync::RowOf(m_pCurrent->data(), entry);
    // An entry can ask for the rest row instead of naming one, so its result depends on the
    // m_restRow set by StartNext.
    return row == lipsync::kRestRow ? m_restRow : row;
}

void CTalkingSprite::StartNext() {
    m_pCurrent = m_queue[std::size_t(m_head)].get();
    if (!m_pCurrent)
        return;
    const std::uint8_t* r = m_pCurrent->data();
    // A record may keep the rest row of the speech before it. This is settled before RowFor(0),
    // which may return it.
    if (lipsync::RestOf(r) != lipsync::kKeepRest)
        m_restRow = std::int16_t(lipsync::RestOf(r));
    SetRow(0);
    FlushOwner();
    m_entry = 0;
    m_currentRow = std::int16_t(RowFor(0));
    SetRow(m_currentRow);

    CChessApp& app = TheApp();
    app.StopChannel(kVoiceChannel);
    m_voiceStarted = 0;
    if (const int clip = lipsync::ClipOf(r); clip != 0) {
        const std::string name = std::to_string(clip);
        if (!app.LoadClip(kVoiceChannel, name.c_str())) {
            win::DebugPrintf("Couldn't find sound:%s\r\n", name.c_str());
            app.LoadClip(kVoiceChannel, kMissingClip);
        }
        // Gated, so with speech switched off no voice is heard, yet the rows still move because
        // Tick goes by the clock and not by the channel.
        app.PlayChannel(kVoiceChannel, 0, 0, TRUE);
        m_voiceStarted = 1;
    }
    m_startTick = int(GetTicks());
    // One tick back, so that an entry of d ticks shows for exactly d. Starting at 0 with d = 5,
    // the base is -1 and Tick moves on once now > 4, at tick 5.
    m_entryBase = m_startTick - 1;
}

void CTalkingSprite::Tick() {
    // A speech runs while its record is current, whatever tick it started at: one that starts
    // right after the time mark was reset (tick 0) is not started a second time.
    if (!m_pCurrent && m_count > 0)
        StartNext();
    if (!m_pCurrent)
        return;
    const int now = int(GetTicks());
    const int n = lipsync::CountOf(m_pCurrent->data());
    int d = lipsync::TicksOf(m_pCurrent->data(), m_entry);
    bool changed = false;
    // A late call catches up over several entries. Starting at 0 with durations 5 and 3, a first
    // call at tick 8 passes both, moving the base from -1 to 4 to 7. Adding d rather than taking
    // the current time keeps delays from building up.
    while (now > m_entryBase + d) {
        ++m_entry;
        changed = true;
        // Tested before the next TicksOf, which would otherwise be asked for an entry past the
        // last one.
        if (m_entry >= n) {
            FinishCurrent();
            if (m_count > 0)
                StartNext();
            return;  // each of the two showed its row
        }
        m_entryBase += d;
        d = lipsync::TicksOf(m_pCurrent->data(), m_entry);
    }
    if (changed) {
        m_currentRow = std::int16_t(RowFor(m_entry));
        SetRow(m_currentRow);
    }
}

void CTalkingSprite::FinishCurrent() {
    if (m_count == 0)
        return;
    m_currentRow = m_restRow;
    SetRow(m_currentRow);
    m_queue[std::size_t(m_head)].reset();
    m_head = std::int16_t((m_head + 1) % kQueueSize);
    --m_count;
    m_startTick = 0;
    m_entry = 0;
    // The clock restarts here, so a speech started right afterwards begins near tick 0.
    m_timeMark = timeGetTime();
    m_pCurrent = nullptr;
    m_voiceStarted = 0;
}

void CTalkingSprite::StopSpeaking() {
    // Checked before the queue is emptied, because FinishCurrent clears the flag. It also keeps a
    // sprite that never started a voice from touching the application when it is destroyed.
    if (m_voiceStarted) {
        TheApp().StopChannel(kVoiceChannel);
        TheApp().ReleaseChannel(kVoiceChannel);
    }
    m_voiceStarted = 0;
    while (m_count > 0)
        FinishCurrent();
    // Comes after the loop, since each FinishCurrent shows the rest row, which need not be row 0.
    SetRow(0);
}

bool LoadTalkingQueen(CTalkingSprite* queen, LPCSTR archive, LPCSTR picture, POINT at, int rows,
                      COSBDlg* owner) {
    const std::string folder = media::DataFolder();
    // When the picture cannot be loaded, position, rows and owner are left as they were.
    if (!queen->Load(folder.c_str(), archive, picture))
        return false;
    queen->SetPosition(at.x, at.y);
    queen->SetRows(rows);
    queen->SetColumns(1);
    queen->SetRow(0);
    queen->SetColumn(0);
    queen->SetOwnerDialog(owner);
    return true;
}
