/*
 * Registers the generator jobs that produce the 3-D piece sets, and holds the code those jobs run.
 * The work has two stages: render jobs store uncoloured board and piece pictures in the work
 * folder, and assembly jobs read them back, apply a palette and pack archives for the stage. One
 * render thus serves many sets. The stages meet only through names, since the cache paths and job
 * names come from shared helpers that both sides must use. Marker archives and the quick3d records
 * skip the cache and are written straight to the stage.
 */
#include "content/sets3d.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

#include "board/board_sets.h"
#include "media/bag_archive.h"

namespace content {

namespace {

using board_sets::kBoards3D;
using board_sets::kPieces3D;
using board_sets::kSizes3D;

std::string ModelsPath(const Paths& p) {
    return p.source + "/pieces3d/models.txt";
}

// Mixes the job's name with the contents of the sources that shape a render, so an edit to one of
// them changes the key. The name keeps jobs apart that share the same sources. A new source that
// affects the pictures has to be added to this list.
std::string RenderKey(const Paths& p, const std::string& what) {
    return HashParts({"render3d 1", what, HashFile(p.source + "/render3d.cpp"),
                      HashFile(p.source + "/render3d.h"), HashFile(ModelsPath(p)),
                      HashFile(p.source + "/sets2d.cpp"),
                      HashFile(p.source + "/../board/board_sets.cpp")});
}

// Reads the model file on each call. Every job here that draws or assembles pieces calls it first,
// so none relies on another job having loaded the models in the same process.
bool EnsureModels(const Paths& p, std::string* error) {
    std::string text;
    if (!ReadFile(ModelsPath(p), &text)) {
        *error = "cannot read " + ModelsPath(p);
        return false;
    }
    return LoadPieceModels(text, error);
}

// The path is relative to the work folder and names only the board and camera, so all piece styles
// share the file. Board 11 seen from camera "05" gives "render3d/board-11-05.k3d".
std::string BoardCache(int board2d, const std::string& camera) {
    return "render3d/board-" + std::to_string(board2d) + "-" + camera + ".k3d";
}
std::string PiecesCache(int style, const std::string& camera) {
    return std::string("render3d/pieces-") + kPieces3D[style].code + "-" + camera + ".k3d";
}
// This name is used both to register the render and to list it as a dependency, so the two always
// agree. It also enters the render's key.
std::string BoardJob(int board2d, const std::string& camera) {
    return "render3d/board/" + std::to_string(board2d) + "/" + camera;
}
std::string PiecesJob(int style, const std::string& camera) {
    return std::string("render3d/pieces/") + kPieces3D[style].code + "/" + camera;
}

bool WriteStage(const Paths& p, const std::string& path, const std::string& bytes,
                std::string* error) {
    if (WriteFileAtomic(p.stage + "/" + path, bytes))
        return true;
    *error = "cannot write " + path;
    return false;
}

// Fails on a file that is missing or can't be decoded, and sets the error in both cases. It does
// not check how many pictures or numbers came back.
bool ReadCache(const Paths& p, const std::string& path, std::vector<Picture>* pictures,
               std::vector<int>* numbers, std::string* error) {
    std::string bytes;
    if (!ReadFile(p.work + "/" + path, &bytes) || !DecodeRenders(bytes, pictures, numbers)) {
        *error = "cannot read the render " + path;
        return false;
    }
    return true;
}

// The string serves as a byte buffer and may contain zero bytes, so its length counts, not a
// terminator.
std::string Bytes(const std::vector<BYTE>& v) {
    return std::string(v.begin(), v.end());
}

// The set's archive: board, variants and 24 pieces, coloured with the set's palette.
std::vector<BYTE> AssembleArchive(const std::vector<Picture>& boards,
                                  const std::vector<Picture>& pieces,
                                  const std::array<DWORD, 256>& palette,
                                  const std::string& boardName, const std::string& prefix) {
    // An empty result means that a member could not be packed; the set job tests for this before
    // it writes any file.
    BagPacker packer;
    static const char* const kSuffixes[3] = {".bmp", "C1.bmp", "C2.bmp"};
    for (int v = 0; v < 3; ++v) {
        // Works on a copy because the palette is replaced. The pixels keep their indices, and only
        // the colours they stand for change with the set.
        Picture board = boards[std::size_t(v)];
        board.palette = palette;
        if (!packer.Add(boardName + kSuffixes[v], EncodePicture(board)))
            return {};
    }
    for (int piece = 0; piece < 6; ++piece)
        for (int n = 1; n <= 4; ++n) {
            // The renders hold two pictures per kind, at rest and then raised. Numbers 1 and 2 use
            // the first and 3 and 4 the second, with odd numbers black. The knight is kind 2, so
            // its number 4 is the white colouring of picture 5, stored as the prefix plus
            // "n4.bmp".
            const Picture& shades = pieces[std::size_t(piece * 2 + (n >= 3 ? 1 : 0))];
            const std::string member = prefix + "prnbkq"[piece] + char('0' + n) + ".bmp";
            if (!packer.Add(member, EncodePicture(ColourPiece(shades, n % 2 == 1, palette))))
                return {};
        }
    return packer.Build();
}

// The board with the pieces in their starting places, shrunk to the sheet's preview size.
Picture PreviewPicture(const Camera& camera, const Picture& board,
                       const std::vector<Picture>& pieces, const std::vector<int>& offsets,
                       const std::array<DWORD, 256>& palette) {
    const Geometry3D g = ComputeGeometry3D(camera);
    Picture full = board;
    static const int kBack[8] = {1, 2, 3, 5, 4, 3, 2, 1};
    // Far ranks first, so nearer pieces cover the ones behind.
    for (int row = 0; row < 8; ++row) {
        // Gives 0 for the two back ranks, 1 for the pawn ranks and -1 for the four empty ranks
        // between them.
        const int kindRow = row == 0 || row == 7 ? 0 : row == 1 || row == 6 ? 1 : -1;
        if (kindRow < 0)
            continue;
        for (int column = 0; column < 8; ++column) {
            const int piece = kindRow == 0 ? kBack[column] : 0;
            const bool black = row < 2;
            // The even index picks the picture at rest; raised pieces do not occur in a preview.
            const Picture p = ColourPiece(pieces[std::size_t(piece * 2)], black, palette);
            const POINT at = g.squares[std::size_t(row * 8 + column)];
            // Centres the picture on the square's point and lowers it by the distance from its
            // bottom edge to the centre of its base. A 40 by 70 picture with offset 8 on the point
            // (300, 200) starts at (280, 138), so its bottom edge lies at 208.
            const int x0 = at.x - p.width / 2, y0 = at.y - p.height + offsets[std::size_t(piece)];
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const int tx = x0 + x, ty = y0 + y;
                    // Background pixels are skipped, and a tall piece on a far rank or a wide one
                    // at the side may reach past the board picture, so each target pixel is
                    // checked against its bounds.
                    if (p.At(x, y) != kIndexKey && tx >= 0 && ty >= 0 && tx < full.width &&
                        ty < full.height)
                        full.At(tx, ty) = p.At(x, y);
                }
        }
    }
    Picture small;
    small.width = 165;
    small.height = 124;
    small.palette = palette;
    small.pixels.resize(std::size_t(small.width) * small.height);
    // Takes the one source pixel at the middle of each small pixel, because palette indices can't
    // be averaged. From a width of 660, column 0 reads source column 2 and column 164 reads 658,
    // so the index stays inside the picture.
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            small.At(x, y) = full.At((2 * x + 1) * full.width / (2 * small.width),
                                     (2 * y + 1) * full.height / (2 * small.height));
    return small;
}

// Keeps a camera's description, which supplies names, next to the camera computed from it. It is
// held by shared pointer because the jobs' lambdas use it after the function that made the jobs
// has returned.
struct Camera3D {
    CameraPlace spec;
    Camera camera;
};

// Keeps the order of AllCameras3D, which the job setup relies on: places 0 to 2 are the fixed
// sizes and 3 to 29 the flying viewpoints 1 to 27.
std::vector<std::shared_ptr<Camera3D>> Cameras() {
    std::vector<std::shared_ptr<Camera3D>> out;
    for (const CameraPlace& spec : AllCameras3D())
        out.push_back(std::make_shared<Camera3D>(Camera3D{spec, MakeCamera(spec)}));
    return out;
}

void AddBoardRender(Generator& g, int board2d, std::shared_ptr<Camera3D> cam) {
    Job job;
    job.name = BoardJob(board2d, cam->spec.name);
    job.outputs = {{Root::kWork, BoardCache(board2d, cam->spec.name)}};
    // Copies the job as it stands at this point, so its name must already be set.
    job.key = [job](const Paths& p) { return RenderKey(p, job.name); };
    job.run = [board2d, cam](const Paths& p, std::string* error) {
        std::vector<Picture> pictures;
        // The three variants go into one file in the order in which AssembleArchive gives them the
        // suffixes ".bmp", "C1.bmp" and "C2.bmp".
        for (int v = 0; v < 3; ++v)
            pictures.push_back(RenderBoard3D(cam->camera, board2d, v));
        const std::string path = p.work + "/" + BoardCache(board2d, cam->spec.name);
        // Boards have no offsets, so the list of numbers is empty, and readers pass a throwaway
        // vector for it.
        if (WriteFileAtomic(path, EncodeRenders(pictures, {})))
            return true;
        *error = "cannot write " + path;
        return false;
    };
    g.Add(std::move(job));
}

void AddPiecesRender(Generator& g, int style, std::shared_ptr<Camera3D> cam) {
    Job job;
    job.name = PiecesJob(style, cam->spec.name);
    job.outputs = {{Root::kWork, PiecesCache(style, cam->spec.name)}};
    job.key = [job](const Paths& p) { return RenderKey(p, job.name); };
    job.run = [style, cam](const Paths& p, std::string* error) {
        if (!EnsureModels(p, error))
            return false;
        // Stores the pictures and the base offsets together, since an offset only fits the picture
        // rendered with it.
        const PieceRenders r = RenderPieces3D(cam->camera, style);
        const std::vector<Picture> pictures(r.pictures.begin(), r.pictures.end());
        const std::vector<int> offsets(r.offset.begin(), r.offset.end());
        const std::string path = p.work + "/" + PiecesCache(style, cam->spec.name);
        if (WriteFileAtomic(path, EncodeRenders(pictures, offsets)))
            return true;
        *error = "cannot write " + path;
        return false;
    };
    g.Add(std::move(job));
}

// An assembly job's key: its name, the assembly source and the renders it reads.
std::function<std::string(const Paths&)> AssemblyKey(const std::string& name,
                                                     std::vector<std::string> caches) {
    // The renders are hashed when the key is asked for, not when the job is set up, so a render
    // with new contents gives the assembly a new key. The names are captured by value because the
    // caller's variables are gone by then.
    return [name, caches](const Paths& p) {
        std::vector<std::string> parts = {"assemble3d 1", name, HashFile(p.source + "/sets3d.cpp"),
                                          HashFile(p.source + "/render3d.cpp"),
                                          HashFile(ModelsPath(p))};
        for (const std::string& c : caches)
            parts.push_back(HashFile(p.work + "/" + c));
        return HashParts(parts);
    };
}

// One set: board and piece renders of one camera into an archive, a geometry file and an
// offset file.
void AddSetJob(Generator& g, std::shared_ptr<Camera3D> cam, int board3d, int style,
               const std::string& folder, const std::string& archive, const std::string& boardName,
               const std::string& prefix, const std::string& dataFile) {
    // A flying camera always shows the single flying design, whatever board number is passed.
    const int board2d = cam->spec.flying ? FlyingBoard2D() : Board2DOf3D(board3d);
    const std::string boardCache = BoardCache(board2d, cam->spec.name);
    const std::string piecesCache = PiecesCache(style, cam->spec.name);
    Job job;
    job.name = "sets3d/" + folder + archive;
    const std::string flt = prefix + ".flt";
    job.outputs = {{Root::kStage, folder + archive},
                   {Root::kStage, folder + dataFile},
                   {Root::kStage, folder + flt}};
    job.deps = {BoardJob(board2d, cam->spec.name), PiecesJob(style, cam->spec.name)};
    job.key = AssemblyKey(job.name, {boardCache, piecesCache});
    // Captures by value, since the job runs after this function's arguments have gone out of
    // scope.
    job.run = [=](const Paths& p, std::string* error) {
        if (!EnsureModels(p, error))
            return false;
        std::vector<Picture> boards, pieces;
        std::vector<int> none, offsets;
        // A complete set needs 3 board variants, 12 piece pictures (6 kinds, at rest and raised)
        // and 6 offsets. The size checks also protect the indexing in AssembleArchive and the copy
        // into the fixed array below.
        if (!ReadCache(p, boardCache, &boards, &none, error) ||
            !ReadCache(p, piecesCache, &pieces, &offsets, error) || boards.size() != 3 ||
            pieces.size() != 12 || offsets.size() != 6) {
            // ReadCache has already set its own message, so an empty error here means that a count
            // was wrong. This relies on the error being empty when the job starts.
            if (error->empty())
                *error = "a render of " + archive + " is incomplete";
            return false;
        }
        const std::vector<BYTE> bag =
            AssembleArchive(boards, pieces, Palette3D(style, board2d), boardName, prefix);
        std::array<int, 6> o{};
        std::copy(offsets.begin(), offsets.end(), o.begin());
        if (bag.empty()) {
            *error = "cannot pack " + archive;
            return false;
        }
        // The chain stops at the first failed write, and files written before it stay in the
        // stage.
        return WriteStage(p, folder + archive, Bytes(bag), error) &&
               WriteStage(p, folder + dataFile,
                          GeometryFileText(cam->camera, ComputeGeometry3D(cam->camera)), error) &&
               WriteStage(p, folder + flt, OffsetFileText(o), error);
    };
    g.Add(std::move(job));
}

// Packs one marker picture for each of the 64 squares, because perspective gives every square its
// own shape. The pictures are rendered inside the job, so it has no dependencies and uses the
// render key.
void AddMarkerJob(Generator& g, std::shared_ptr<Camera3D> cam) {
    char stem[16];
    // The precision pads the number to two digits: tile set 5 gives "hs05t" for a fixed camera and
    // "hsf05t" for a flying one.
    std::snprintf(stem, sizeof stem, cam->spec.flying ? "hsf%.2dt" : "hs%.2dt", cam->spec.tileSet);
    const std::string folder = cam->spec.flying ? "disc1/tiles/flying/" : "disc1/tiles/";
    Job job;
    job.name = std::string("tiles3d/") + stem;
    job.outputs = {{Root::kStage, folder + stem + ".dat"}, {Root::kStage, folder + stem + ".bag"}};
    job.key = [job](const Paths& p) { return RenderKey(p, job.name); };
    const std::string s = stem;
    job.run = [cam, folder, s](const Paths& p, std::string* error) {
        BagPacker packer;
        for (int file = 0; file < 8; ++file)
            for (int rank = 0; rank < 8; ++rank) {
                // File 4 and rank 3 of the stem "hs05t" give "hs05te4.bmp".
                const std::string member = s + char('a' + file) + char('1' + rank) + ".bmp";
                if (!packer.Add(member, EncodePicture(RenderMarker3D(cam->camera, file, rank)))) {
                    *error = "cannot pack " + member;
                    return false;
                }
            }
        return WriteStage(p, folder + s + ".bag", Bytes(packer.Build()), error) &&
               WriteStage(p, folder + s + ".dat", MarkerFileText(ComputeGeometry3D(cam->camera)),
                          error);
    };
    g.Add(std::move(job));
}

}  // namespace

// The first four designs have the same number in both lists; from there on the 2-D number is one
// higher because 2-D index 4 is left out. Board 3 stays 3, and board 10 becomes 11.
int Board2DOf3D(int board3d) {
    return board3d < 4 ? board3d : board3d + 1;
}

// Equals Board2DOf3D(10), and the flying sets are configured with 3-D board 10, so the two numbers
// must change together.
int FlyingBoard2D() {
    return 11;  // "Oak Wood"
}

// Writes six tables of a comment line and eight rows, each filled with one repeated number because
// a kind has the same offset on every square. The file's order differs from the renders': the
// first table, for bishops, takes offsets[3], since "b" is at place 3 of "prnbkq".
std::string OffsetFileText(const std::array<int, 6>& offsets) {
    static const int kFileOrder[6] = {3, 4, 2, 5, 0, 1};  // b k n q p r of "prnbkq"
    static const char* const kNames[6] = {"bishop", "king", "knight", "queen", "pawn", "rook"};
    std::ostringstream out;
    for (int t = 0; t < 6; ++t) {
        out << "; " << kNames[t] << ": pixels from the picture's bottom to its base centre\n";
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column)
                out << (column ? " " : "") << offsets[std::size_t(kFileOrder[t])];
            out << '\n';
        }
    }
    return out.str();
}

// Takes the first line that starts with the number and a tab, and cuts off those six characters. A
// file that can't be read or lacks the line gives the fixed text instead of an error.
std::string Description3D(const Paths& paths) {
    std::string text;
    if (ReadFile(paths.source + "/../resources/data/strings.txt", &text)) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("61500\t", 0) == 0)
                return line.substr(6);
    }
    return "3d custom board";
}

// Only registers jobs; rendering and writing happen later, when the generator runs them.
void AddSet3DJobs(Generator& g) {
    const auto cameras = Cameras();
    // Fixed sets.
    for (int size = 0; size < 3; ++size) {
        auto cam = cameras[std::size_t(size)];
        // Each board and each style is rendered once per size, before the double loop pairs them.
        // For example, 3 boards and 4 styles would need 7 renders for 12 sets.
        for (int board : board_sets::OfferedBoards(1, size))
            AddBoardRender(g, Board2DOf3D(board), cam);
        for (int style : board_sets::OfferedPieces(1, size))
            AddPiecesRender(g, style, cam);
        for (int board : board_sets::OfferedBoards(1, size))
            for (int style : board_sets::OfferedPieces(1, size)) {
                board_sets::Choice c;
                c.kind = 1;
                c.size = size;
                c.board = board;
                c.pieces = style;
                // Asks the sheet's own code for the folder, archive and file names, so the
                // generated files carry the names that it puts into its records. The description
                // plays no part in those names and is left empty.
                const board_sets::Built b = board_sets::BuildConfig(c, "");
                std::string folder = b.record.setFolder;
                // The record separates folders with backslashes, while stage paths use forward
                // slashes.
                std::replace(folder.begin(), folder.end(), '\\', '/');
                AddSetJob(g, cam, board, style, "disc1/" + folder, b.record.archive, b.prefix,
                          b.prefix, b.record.dataFile);
            }
        AddMarkerJob(g, cam);
    }
    // Flying sets: one wood board per viewpoint.
    for (int number = 1; number <= 27; ++number) {
        // The three fixed cameras come first, so viewpoint 1 is at index 3 and viewpoint 27 at
        // index 29. The viewpoint in the choice below counts from zero instead.
        auto cam = cameras[std::size_t(2 + number)];
        AddBoardRender(g, FlyingBoard2D(), cam);
        for (int style : board_sets::OfferedPieces(2, 0)) {
            AddPiecesRender(g, style, cam);
            board_sets::Choice c;
            c.kind = 2;
            c.board = 10;
            c.pieces = style;
            c.viewpoint = number - 1;
            c.colourVariant = false;
            const board_sets::Built b = board_sets::BuildConfig(c, "");
            std::string folder = b.record.setFolder;
            std::replace(folder.begin(), folder.end(), '\\', '/');
            std::string boardName = b.record.boardBitmap;
            // AssembleArchive adds its own suffixes, so the name must be passed without one.
            boardName.resize(boardName.size() - 4);  // without ".bmp"
            AddSetJob(g, cam, 10, style, "disc1/" + folder, b.record.archive, boardName, b.prefix,
                      b.record.dataFile);
        }
        AddMarkerJob(g, cam);
    }
    // The sheet's previews: the small board of each design, and each flying viewpoint, with
    // Classic Staunton pieces set up.
    const int previewStyle = 9;
    {
        Job job;
        job.name = "browse3d";
        job.outputs = {{Root::kStage, "disc1/browse/3dstatmi.bag"}};
        // The pieces come first and the boards follow, which is why the job reads board n from
        // place n + 1. The literal "05" has to be the name of the first camera, which is the one
        // used for drawing.
        std::vector<std::string> caches = {PiecesCache(previewStyle, "05")};
        job.deps = {PiecesJob(previewStyle, "05")};
        for (int board = 0; board < 13; ++board) {
            caches.push_back(BoardCache(Board2DOf3D(board), "05"));
            job.deps.push_back(BoardJob(Board2DOf3D(board), "05"));
        }
        job.key = AssemblyKey(job.name, caches);
        auto cam = cameras[0];
        job.run = [cam, caches](const Paths& p, std::string* error) {
            if (!EnsureModels(p, error))
                return false;
            std::vector<Picture> pieces, boards;
            std::vector<int> offsets, none;
            // All 13 previews share the camera and the piece style, so the pieces are read once;
            // the palette changes with the board and is fetched inside the loop.
            if (!ReadCache(p, caches[0], &pieces, &offsets, error))
                return false;
            BagPacker packer;
            for (int board = 0; board < 13; ++board) {
                if (!ReadCache(p, caches[std::size_t(board + 1)], &boards, &none, error))
                    return false;
                const auto palette = Palette3D(previewStyle, Board2DOf3D(board));
                // Only the plain board and its first labelled variant get a preview; the third
                // picture in the render is left out.
                for (int v = 0; v < 2; ++v)
                    packer.Add(std::string(kBoards3D[board].code) + (v ? "05C1.bmp" : "05.bmp"),
                               EncodePicture(PreviewPicture(cam->camera, boards[std::size_t(v)],
                                                            pieces, offsets, palette)));
            }
            return WriteStage(p, "disc1/browse/3dstatmi.bag", Bytes(packer.Build()), error);
        };
        g.Add(std::move(job));
    }
    {
        Job job;
        job.name = "browsefly";
        job.outputs = {{Root::kStage, "disc1/browse/flyingmi.bag"}};
        std::vector<std::string> caches;
        for (int number = 1; number <= 27; ++number) {
            const std::string name = cameras[std::size_t(2 + number)]->spec.name;
            // Boards and pieces alternate, so viewpoint n finds its board at 2n - 2 and its pieces
            // at 2n - 1; viewpoint 3 reads places 4 and 5. The job below depends on this order.
            caches.push_back(BoardCache(FlyingBoard2D(), name));
            caches.push_back(PiecesCache(previewStyle, name));
            job.deps.push_back(BoardJob(FlyingBoard2D(), name));
            job.deps.push_back(PiecesJob(previewStyle, name));
        }
        job.key = AssemblyKey(job.name, caches);
        job.run = [cameras, caches](const Paths& p, std::string* error) {
            if (!EnsureModels(p, error))
                return false;
            BagPacker packer;
            const auto palette = Palette3D(previewStyle, FlyingBoard2D());
            for (int number = 1; number <= 27; ++number) {
                // Each viewpoint has its own camera, so boards, pieces and offsets are all read
                // afresh, while one palette serves every picture.
                std::vector<Picture> pieces, boards;
                std::vector<int> offsets, none;
                if (!ReadCache(p, caches[std::size_t(2 * number - 2)], &boards, &none, error) ||
                    !ReadCache(p, caches[std::size_t(2 * number - 1)], &pieces, &offsets, error))
                    return false;
                char name[16];
                std::snprintf(name, sizeof name, "FW%.2d.bmp", number);
                packer.Add(name,
                           EncodePicture(PreviewPicture(cameras[std::size_t(2 + number)]->camera,
                                                        boards[0], pieces, offsets, palette)));
            }
            return WriteStage(p, "disc1/browse/flyingmi.bag", Bytes(packer.Build()), error);
        };
        g.Add(std::move(job));
    }
    // "quick3d.cfg": the preset "First Look".
    for (const char* path : {"kestrix/quick3d.cfg", "disc2/quick3d.cfg"}) {
        Job job;
        job.name = std::string("quick3d/") + path;
        job.outputs = {{Root::kStage, path}};
        auto record = [](const Paths& p) {
            const board_sets::Preset& preset = board_sets::kPresets[6];
            board_sets::Choice c;
            c.kind = preset.mode;
            c.size = preset.size;
            // The preset stores positions in the offered lists, not board or style numbers, so
            // both are looked up here.
            c.board = board_sets::OfferedBoards(1, preset.size)[std::size_t(preset.board)];
            c.pieces = board_sets::OfferedPieces(1, preset.size)[std::size_t(preset.pieces)];
            const board_sets::Built b = board_sets::BuildConfig(c, Description3D(p));
            // The file is the record's memory image, so the struct's layout is the file format,
            // and any change to its fields or packing changes the file.
            return std::string(reinterpret_cast<const char*>(&b.record), sizeof b.record);
        };
        // The key is made from the very bytes to be written, so a change to the preset, the tables
        // or the description text gives a new key without any source file being hashed.
        job.key = [record](const Paths& p) { return HashParts({"quick3d 1", record(p)}); };
        job.run = [record, path](const Paths& p, std::string* error) {
            return WriteStage(p, path, record(p), error);
        };
        g.Add(std::move(job));
    }
}

}  // namespace content
