// Sound archives held in memory for the media tests: bound as the sound member reader while
// the store lives, and recording which (archive, member) pairs were asked for.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "media/sound_archive.h"
#include "tests/platform/support/wave_image.h"

class ClipStore {
  public:
    ClipStore() {
        SetSoundMemberReader(
            [this](const char* archive, const char* member, std::vector<BYTE>& bytes) {
                requests.emplace_back(archive, member);
                auto a = archives.find(archive);
                if (a == archives.end())
                    return false;
                auto m = a->second.find(member);
                if (m == a->second.end())
                    return false;
                bytes = m->second;
                return true;
            });
    }
    ~ClipStore() { SetSoundMemberReader({}); }
    ClipStore(const ClipStore&) = delete;
    ClipStore& operator=(const ClipStore&) = delete;

    // Stores clip `id` as "<id>.wav" in `archive`.
    void Put(const std::string& archive, const std::string& id, testwave::Bytes image) {
        archives[archive][id + ".wav"] = std::move(image);
    }
    void Remove(const std::string& archive, const std::string& id) {
        archives[archive].erase(id + ".wav");
    }

    std::map<std::string, std::map<std::string, testwave::Bytes>> archives;
    std::vector<std::pair<std::string, std::string>> requests;
};
