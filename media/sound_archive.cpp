/*
 * Maps a clip's member name to its archive and reads a member whole into memory. Reads go through
 * one archive object, either the one bound by SetSoundArchive or a local fallback. A single mutex
 * covers both the binding and the full open, read and close sequence, so the object cannot be
 * swapped in the middle of a read.
 */
#include "media/sound_archive.h"

#include <mutex>

#include "media/bag_archive.h"
#include "platform/win/debug.h"

namespace {

constexpr int SOUND_SLOTS = 10;
constexpr int SOUND_TAG = 0;

std::mutex& ArchiveLock() {
    static std::mutex lock;
    return lock;
}

BagArchive*& BoundArchive() {
    static BagArchive* archive = nullptr;
    return archive;
}

// Callers hold ArchiveLock, since the binding is read here without taking it.
BagArchive& TheArchive() {
    static BagArchive own;
    return BoundArchive() ? *BoundArchive() : own;
}

}  // namespace

void media::SetSoundArchive(BagArchive* archive) {
    std::lock_guard<std::mutex> g(ArchiveLock());
    BoundArchive() = archive;
}

std::string SoundArchiveFor(const char* member) {
    // A null or empty member gives '\0', which ends at "snd1.bag" without a warning.
    char first = member ? member[0] : '\0';
    if (first == '1') {
        std::string warning = "Warning: found a 1000 range sound id: ";
        warning += member;
        warning += "\r\n";
        OutputDebugString(warning.c_str());
    }
    if (first >= '0' && first <= '9' && first != '1' && first != '6')
        return std::string("snd") + first + ".bag";
    return "snd1.bag";
}

bool ReadSoundMember(const char* archive, const char* member, std::vector<BYTE>& bytes) {
    bytes.clear();
    if (!archive || !member)
        return false;
    std::lock_guard<std::mutex> g(ArchiveLock());
    BagArchive& bag = TheArchive();
    if (!bag.OpenInDataFolder(1, archive, SOUND_SLOTS, SOUND_TAG))
        return false;
    bool read = false;
    if (BagStream* stream = bag.OpenMember(member)) {
        // An empty member holds no clip (and there is nothing to read).
        if (stream->size > 0) {
            bytes.resize(stream->size);
            read = bag.Read(stream, bytes.data(), int(bytes.size())) != 0;
        }
        bag.CloseMember(stream);
    }
    bag.Close();
    // A failed read may have filled part of the buffer, so the caller gets an empty vector
    // instead.
    if (!read)
        bytes.clear();
    return read;
}
