// The jobs of the 2-D sets: one per set archive, one each for "tiles.bag", "gfx.bag", the
// sheet's preview archive and "quick2d.cfg". The pictures come from code, so a job's key is the
// hash of the drawing sources (and the Qt version, whose painter draws the pieces).
#include <QtGlobal>

#include "content/sets2d.h"

namespace content {

namespace {

std::string DrawingKey(const Paths& p, const std::string& what) {
    std::vector<std::string> parts = {"pictures2d 1", what, qVersion(),
                                      HashFile(p.source + "/sets2d.cpp"),
                                      HashFile(p.source + "/pieces2d.cpp")};
    if (what == "gfx")  // "sprite.bmp" is drawn with the screens
        parts.push_back(HashFile(p.source + "/screens.cpp"));
    return HashParts(parts);
}

void AddArchiveJob(Generator& g, const std::string& name, const std::string& path,
                   std::function<std::vector<BYTE>()> build) {
    Job job;
    job.name = name;
    job.outputs = {{Root::kStage, path}};
    job.key = [name](const Paths& p) { return DrawingKey(p, name); };
    job.run = [path, build](const Paths& p, std::string* error) {
        const std::vector<BYTE> image = build();
        if (image.empty() ||
            !WriteFileAtomic(p.stage + "/" + path, std::string(image.begin(), image.end()))) {
            *error = "cannot make " + path;
            return false;
        }
        return true;
    };
    g.Add(std::move(job));
}

}  // namespace

void AddSet2DJobs(Generator& g) {
    for (int size = 0; size < int(kSizes2D.size()); ++size)
        for (int style : OfferedStyles2D(size))
            for (int board = 0; board < int(kBoards2D.size()); ++board)
                AddArchiveJob(g, "sets2d/" + SetName2D(size, style, board),
                              SetArchivePath2D(size, style, board),
                              [=] { return BuildSetArchive2D(size, style, board); });
    AddArchiveJob(g, "tiles", "disc1/tiles.bag", BuildTilesArchive);
    AddArchiveJob(g, "gfx", "disc1/gfx.bag", BuildGfxArchive);
    AddArchiveJob(g, "browse2d", "disc1/browse/2dstatmi.bag", BuildPreviewArchive2D);

    const auto record = DefaultBoardConfig2D();
    const std::string bytes(record.begin(), record.end());
    for (const char* path : {"kestrix/quick2d.cfg", "disc2/quick2d.cfg"}) {
        Job job;
        job.name = std::string("quick2d/") + path;
        job.outputs = {{Root::kStage, path}};
        job.key = [bytes](const Paths&) { return HashParts({"quick2d 1", bytes}); };
        job.run = [bytes, path](const Paths& p, std::string* error) {
            if (WriteFileAtomic(p.stage + "/" + path, bytes))
                return true;
            *error = std::string("cannot write ") + path;
            return false;
        };
        g.Add(std::move(job));
    }
}

}  // namespace content
