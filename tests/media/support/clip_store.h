// Sound archives for the media tests: clips packed into "snd<d>.bag" files in a temporary
// folder that is the data folder while the store lives. Each change rewrites its archive.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "media/bag_archive.h"
#include "media/media_host.h"
#include "support/media_fixtures.h"
#include "tests/platform/support/wave_image.h"

class ClipStore {
  public:
    ClipStore() { media::SetDataFolder(m_folder.Folder()); }

    // Stores clip `id` as "<id>.wav" in `archive`.
    void Put(const std::string& archive, const std::string& id, testwave::Bytes image) {
        m_archives[archive][id + ".wav"] = std::move(image);
        Write(archive);
    }
    void Remove(const std::string& archive, const std::string& id) {
        m_archives[archive].erase(id + ".wav");
        Write(archive);
    }

  private:
    void Write(const std::string& archive) {
        BagPacker packer;
        for (const auto& [name, bytes] : m_archives[archive])
            packer.Add(name, bytes);
        m_folder.Write(archive, packer.Build());
    }

    media_test::TempFolder m_folder;
    std::map<std::string, std::map<std::string, testwave::Bytes>> m_archives;
};
