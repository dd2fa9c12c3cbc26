#include "media/sound_archive.h"

#include <mutex>

#include "platform/win/debug.h"

namespace {

std::mutex& ReaderLock() {
    static std::mutex lock;
    return lock;
}

SoundMemberReader& Reader() {
    static SoundMemberReader reader;
    return reader;
}

}  // namespace

std::string SoundArchiveFor(const char* member) {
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

void SetSoundMemberReader(SoundMemberReader reader) {
    std::lock_guard<std::mutex> g(ReaderLock());
    Reader() = std::move(reader);
}

bool ReadSoundMember(const char* archive, const char* member, std::vector<BYTE>& bytes) {
    std::lock_guard<std::mutex> g(ReaderLock());
    bytes.clear();
    if (!Reader() || !archive || !member)
        return false;
    if (!Reader()(archive, member, bytes)) {
        bytes.clear();
        return false;
    }
    return true;
}
