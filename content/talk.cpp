/*
 * Paints the talking queen and her crown, the intro stage, the credits and the movie frames, and
 * turns speech clips into mouth movements. Pictures are painted as QImage, reduced to palette
 * indices and packed by WritePictureBag. Clips go through ReadWaveSamples and LipSyncFromSamples
 * into one record per spoken line, whose row numbers pick cells of the strip DrawQueen paints, so
 * both sides depend on kQueenRows. AddTalkJobs registers the jobs that run this; the ones that
 * need clips name the clip jobs as dependencies.
 */
#include "content/talk.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "content/run_program.h"
#include "content/scene.h"
#include "content/screens.h"
#include "media/bag_archive.h"

namespace fs = std::filesystem;

namespace content {

namespace {

constexpr int kLevels = 9;  // mouth openings a record uses: rows 0, 9, ... 72
// Ninety frames at 15 a second make six seconds of picture.
constexpr int kMovieFrames = 90;
constexpr int kMovieRate = 15;

// The nearest colour of the shared palette's cube; the key stays for transparent pixels.
Picture ToScreenPicture(const QImage& source, bool sprite) {
    // ARGB32 gives the alpha test below a defined value for any source format.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Picture pic;
    pic.width = image.width();
    pic.height = image.height();
    pic.palette = ScreenPalette();
    pic.pixels.resize(std::size_t(pic.width) * std::size_t(pic.height));
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const QRgb c = image.pixel(x, y);
            // An index is either the key or a colour, so coverage is cut at half: below 128 the
            // pixel is transparent.
            if (sprite && qAlpha(c) < 128) {
                pic.At(x, y) = kScreenKey;
                continue;
            }
            // Rounds a channel to one of six steps of 51: 0 stays 0, 102 gives 2 and 128 gives 3.
            // The colours take indices 1 to 216; pure red 153 is step 3 and index 1 + 36 * 3 =
            // 109.
            auto level = [](int v) { return (v * 5 + 127) / 255; };
            pic.At(x, y) = BYTE(1 + 36 * level(qRed(c)) + 6 * level(qGreen(c)) + level(qBlue(c)));
        }
    // Sprite readers such as Position take the transparent colour from the top-left pixel, so that
    // corner must hold the key whatever was painted there.
    if (sprite)
        pic.At(0, 0) = kScreenKey;
    return pic;
}

// Pixel sizes keep the layout the same at any screen resolution. Antialiasing is off because
// blended edges would be rounded to stray palette colours.
QFont Font(int pixels, bool bold = false) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The queen's face with her mouth opened `open` (0 closed .. 1 widest), in a cell.
void DrawQueenCell(QPainter& p, int top, double open) {
    // Saved and restored so that the shift to this cell does not add to the next one's, and the
    // pen and brush do not leak.
    p.save();
    p.translate(0, top);
    p.setPen(Qt::NoPen);
    // Gown and shoulders.
    p.setBrush(QColor(102, 0, 153));
    p.drawRoundedRect(QRectF(6, 120, 100, 67), 30, 30);
    p.setBrush(QColor(255, 204, 0));
    p.drawRect(QRectF(46, 120, 20, 67));
    // Hair behind, neck, face.
    p.setBrush(QColor(102, 51, 0));
    // Painted from back to front: the neck and face cover the middle of the hair and leave it as a
    // frame.
    p.drawEllipse(QRectF(18, 12, 76, 100));
    p.setBrush(QColor(255, 204, 153));
    p.drawRect(QRectF(46, 92, 20, 32));
    p.drawEllipse(QRectF(28, 22, 56, 78));
    // Eyes and brows.
    p.setBrush(QColor(51, 51, 102));
    p.drawEllipse(QRectF(40, 50, 8, 6));
    p.drawEllipse(QRectF(64, 50, 8, 6));
    p.setPen(QPen(QColor(102, 51, 0), 2));
    p.drawLine(QPointF(38, 45), QPointF(49, 44));
    p.drawLine(QPointF(63, 44), QPointF(74, 45));
    // Mouth: lips round a dark opening that grows with `open`.
    const double w = 16 + 6 * open, h = 2 + 14 * open;
    // Centred on (56, 80) at any opening, growing from 16 by 2 to 22 by 16. Half open it is 19 by
    // 9, with its corner at (46.5, 75.5).
    const QRectF mouth(56 - w / 2, 80 - h / 2, w, h);
    p.setPen(QPen(QColor(204, 51, 51), 2));
    // A closed mouth is filled in the lip colour. With 73 rows, row 1 already opens by 1/72, about
    // 0.014, and shows the dark inside.
    p.setBrush(open > 0.01 ? QColor(102, 0, 0) : QColor(204, 51, 51));
    p.drawEllipse(mouth);
    p.restore();
}

// The fill is needed because a new QImage holds undefined pixels, which would show wherever
// nothing is painted.
QImage Transparent(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 0));
    return image;
}

// Paints in layers: backdrop, floor, then optionally the board and the curtain, and the title over
// them. The curtain is as large as the picture and hides what lies beneath it.
QImage Stage(bool curtain, bool board, const QString& title) {
    QImage image(640, 480, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(0, 0, 51));
    sky.setColorAt(1, QColor(51, 0, 102));
    p.fillRect(image.rect(), sky);
    p.fillRect(QRect(0, 400, 640, 80), QColor(102, 51, 0));
    if (board) {
        // A board in perspective on the floor.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // Rows are 22 pixels high from y = 230 to 406. A column is (y - 120) * 0.34 wide,
                // about 37 pixels at the back edge and 97 at the front, so the column lines all
                // aim at the point (240, 120).
                const double y0 = 230 + r * 22, y1 = y0 + 22;
                auto x = [](double y, int col) { return 240 + (col - 4) * (y - 120) * 0.34; };
                QPolygonF sq({QPointF(x(y0, c), y0), QPointF(x(y0, c + 1), y0),
                              QPointF(x(y1, c + 1), y1), QPointF(x(y1, c), y1)});
                p.setPen(Qt::NoPen);
                p.setBrush((r + c) % 2 ? QColor(153, 102, 51) : QColor(255, 204, 153));
                p.drawPolygon(sq);
            }
    }
    if (curtain) {
        p.fillRect(QRect(0, 0, 320, 480), QColor(153, 0, 0));
        p.fillRect(QRect(320, 0, 320, 480), QColor(153, 0, 0));
        p.setPen(QPen(QColor(102, 0, 0), 3));
        for (int x = 20; x < 640; x += 40)
            p.drawLine(x, 0, x, 480);
    }
    p.setPen(QColor(255, 204, 0));
    p.setFont(Font(44, true));
    p.drawText(QRect(0, 40, 480, 80), Qt::AlignCenter, title);
    return image;
}

// A movie frame: the stage with pieces coming on and the title growing.
QImage MovieFrame(int i) {
    // Divides by the last frame's number, so t is exactly 0 on frame 0 and 1 on frame 89.
    const double t = double(i) / (kMovieFrames - 1);
    QImage big = Stage(false, true, "");
    QPainter p(&big);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 8; ++k) {
        // Each disc starts at x = -60, out of sight as it is 30 wide, and ends at 60 + 50 * k. The
        // factor 1.6 brings them to rest by frame 56, while the title goes on growing.
        const double x = -60 + (120 + k * 50) * std::min(1.0, t * 1.6);
        p.setBrush(k % 2 ? QColor(255, 255, 255) : QColor(0, 0, 0));
        p.drawEllipse(QRectF(x, 330 - (k % 3) * 20, 30, 30));
    }
    p.setPen(QColor(255, 204, 0));
    // Grows from 12 to 52 pixels.
    p.setFont(Font(int(12 + 40 * t), true));
    p.drawText(QRect(0, 40, 640, 120), Qt::AlignCenter, "Kestrix");
    p.end();
    // Painted at the stage's own size and halved by picking pixels, without blending, which keeps
    // the flat colours.
    return big.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

bool WritePictureBag(const std::string& path,
                     const std::vector<std::pair<std::string, Picture>>& members,
                     std::string* error) {
    BagPacker packer;
    for (const auto& [name, pic] : members)
        packer.Add(name, EncodePicture(pic));
    const std::vector<BYTE> image = packer.Build();
    // An empty image means the packer could not build the archive; it is reported like a failed
    // write.
    if (image.empty() || !WriteFileAtomic(path, std::string(image.begin(), image.end()))) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// The single list of spoken lines for the sync job: its dependencies, key and run step all call
// this, so they agree on the clips and their order.
std::vector<QueenLipSync> QueenLipSyncLines() {
    std::vector<QueenLipSync> lines;
    for (const QueenLine& line : kQueenLines)
        lines.push_back({line.speech, line.clip});
    // Adds the scene lines not listed yet, with the id itself as clip name. The test also sees
    // lines added in this loop, so a repeated scene id goes in once.
    for (int id : SceneLipSyncIds())
        if (std::none_of(lines.begin(), lines.end(),
                         [id](const QueenLipSync& l) { return l.speech == id; }))
            lines.push_back({id, std::to_string(id)});
    return lines;
}

// Finds the sample rate and the data chunk of a RIFF wave. The sample width and channel count are
// not looked at: the data is taken as a run of 16-bit little-endian values, so the clips must be
// 16-bit mono.
bool ReadWaveSamples(const std::string& wave, std::vector<std::int16_t>* samples, int* rate) {
    // Builds the value from unsigned bytes, lowest first; a plain char of 0x80 or more would
    // spread its sign over the upper bits. The caller makes sure four bytes are there.
    auto u32 = [&](std::size_t o) {
        return std::uint32_t(std::uint8_t(wave[o])) |
               std::uint32_t(std::uint8_t(wave[o + 1])) << 8 |
               std::uint32_t(std::uint8_t(wave[o + 2])) << 16 |
               std::uint32_t(std::uint8_t(wave[o + 3])) << 24;
    };
    if (wave.size() < 12 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(8, 4, "WAVE") != 0)
        return false;
    std::size_t o = 12;
    int r = 0;
    while (o + 8 <= wave.size()) {
        const std::uint32_t size = u32(o + 4);
        const std::string id = wave.substr(o, 4);
        // A chunk that claims more bytes than the file has is refused, which keeps the reads below
        // inside the string.
        if (o + 8 + size > wave.size())
            return false;
        // The rate lies four bytes into the chunk's body, after the format tag and the channel
        // count, hence 8 + 4 = 12.
        if (id == "fmt " && size >= 16)
            r = int(u32(o + 12));
        if (id == "data") {
            samples->clear();
            // The bound s + 1 drops a lone last byte of an odd-sized chunk.
            for (std::size_t s = o + 8; s + 1 < o + 8 + size; s += 2)
                samples->push_back(
                    std::int16_t(std::uint8_t(wave[s]) | std::uint8_t(wave[s + 1]) << 8));
            *rate = r;
            // Fails if no format chunk with a positive rate came before the data.
            // LipSyncFromSamples divides by the rate and relies on this.
            return r > 0;
        }
        // RIFF chunks start on even offsets: a body of 5 bytes is followed by one pad byte, so the
        // step is 8 + 5 + 1 = 14.
        o += 8 + size + (size & 1);
    }
    return false;
}

// Measures the loudness of each tick as the root mean square of its samples, scales it to the
// clip's loudest tick and turns it into a mouth row. Equal neighbours become one entry. Scaling by
// the clip's own peak lets a quiet clip open the mouth as wide as a loud one.
lipsync::Record LipSyncFromSamples(int clip, const std::vector<std::int16_t>& samples, int rate) {
    lipsync::Record record;
    record.clip = std::uint16_t(clip);
    record.rest = 0;
    // At least one tick, so a clip without samples still gives a record with one closed-mouth
    // entry. A tail shorter than a tick is dropped.
    const std::size_t ticks =
        std::max<std::size_t>(1, samples.size() * lipsync::kTicksPerSecond / std::size_t(rate));
    std::vector<double> loudness(ticks, 0.0);
    double loudest = 0;
    for (std::size_t t = 0; t < ticks; ++t) {
        // Both bounds are worked out from the tick number instead of adding a rounded step, so the
        // error does not build up and the windows meet without a gap.
        const std::size_t from = t * std::size_t(rate) / lipsync::kTicksPerSecond;
        const std::size_t to =
            std::min(samples.size(), (t + 1) * std::size_t(rate) / lipsync::kTicksPerSecond);
        double sum = 0;
        for (std::size_t s = from; s < to; ++s)
            sum += double(samples[s]) * samples[s];
        // An empty window counts as silence, which also avoids dividing by zero.
        loudness[t] = to > from ? std::sqrt(sum / double(to - from)) : 0;
        loudest = std::max(loudest, loudness[t]);
    }
    for (std::size_t t = 0; t < ticks; ++t) {
        // For a clip of pure silence the loudest value is 0 and would make this 0 / 0.
        const double level = loudest > 0 ? loudness[t] / loudest : 0;
        // Below 8 percent of the peak the mouth stays shut, so faint noise does not move it. A
        // level of 0.5 gives step 4, which is row 36 when the last row is 72.
        const int step =
            level < 0.08 ? 0 : std::clamp(int(std::lround(level * (kLevels - 1))), 1, kLevels - 1);
        const auto row = std::uint16_t(step * (kQueenRows - 1) / (kLevels - 1));
        // Lengthens the last entry while the row stays the same. The limit keeps the 16-bit count
        // from wrapping to 0; a longer run goes on in a new entry.
        if (!record.entries.empty() && record.entries.back().row == row &&
            record.entries.back().ticks < 0xFFFF)
            ++record.entries.back().ticks;
        else
            record.entries.push_back({row, 1});
    }
    return record;
}

// One tall strip with a cell for each row, closed at the top and widest at the bottom. A row
// number in a lip-sync record is a cell's position in this strip.
Picture DrawQueen() {
    QImage image = Transparent(kQueenCellWidth, kQueenCellHeight * kQueenRows);
    QPainter p(&image);
    // Smoothed edges would be half transparent and come out as ragged key pixels or mixed colours
    // once reduced to the palette.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < kQueenRows; ++row)
        DrawQueenCell(p, row * kQueenCellHeight, double(row) / (kQueenRows - 1));
    p.end();
    return ToScreenPicture(image, true);
}

Picture DrawCrown() {
    QImage image = Transparent(136, 64);
    QPainter p(&image);
    p.setPen(QPen(QColor(153, 102, 0), 2));
    p.setBrush(QColor(255, 204, 0));
    QPolygonF crown({QPointF(12, 60), QPointF(6, 14), QPointF(38, 38), QPointF(68, 4),
                     QPointF(98, 38), QPointF(130, 14), QPointF(124, 60)});
    p.drawPolygon(crown);
    p.setBrush(QColor(204, 0, 51));
    for (int x : {30, 62, 94})
        p.drawEllipse(QRectF(x, 44, 12, 10));
    p.end();
    return ToScreenPicture(image, true);
}

// Any name other than the two tested gets the board stage, so a new picture needs its own test
// before the last return.
Picture DrawIntroPicture(const std::string& member) {
    if (member == "movdrop.bmp")
        return ToScreenPicture(Stage(true, false, "Kestrix"), false);
    if (member == "movgone2.bmp")
        return ToScreenPicture(Stage(false, false, "Kestrix"), false);
    // "bordmax.bmp" is also the King's scenes' board: on their palette.
    return ToScenePicture(Stage(false, true, "Kestrix"));
}

Picture DrawCredits() {
    QImage image(500, 920, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 51));
    QPainter p(&image);
    int y = 30;
    // Writes one centred line and moves y down, so the order of the calls is the layout. A line of
    // size 40 at y = 30 fills a box 50 high, and the next starts at 82.
    auto line = [&](const QString& text, int size, QColor colour, bool bold = false) {
        p.setPen(colour);
        p.setFont(Font(size, bold));
        p.drawText(QRect(10, y, 480, size + 10), Qt::AlignHCenter | Qt::AlignVCenter, text);
        y += size + 12;
    };
    const QColor gold(255, 204, 0), white(255, 255, 255), grey(204, 204, 204);
    line("Kestrix", 40, gold, true);
    line("a chess program for the Linux desktop", 16, white);
    y += 20;
    line("The program", 22, gold, true);
    for (const char* part :
         {"the board views in two and three dimensions", "the thinking engine and its books",
          "the commentary and the talking host", "the opponents and their screens",
          "network play and the clocks", "the media engine: pictures, sprites, sound and video",
          "the data generator that draws and speaks all of this"})
        line(part, 15, white);
    y += 20;
    line("Made with free tools", 22, gold, true);
    const std::pair<const char*, const char*> tools[] = {
        {"Qt 6", "GNU LGPL version 3"},
        {"SDL 2", "zlib licence"},
        {"espeak-ng (the voices)", "GNU GPL version 3"},
        {"SoX (the sounds and music)", "GNU GPL version 2"},
        {"FFmpeg (the intro movie)", "GNU LGPL version 2.1"},
        {"GCC and CMake", "GNU GPL version 3; BSD 3-clause"},
        {"GoogleTest", "BSD 3-clause"}};
    for (const auto& [tool, licence] : tools) {
        line(tool, 16, white, true);
        line(licence, 13, grey);
    }
    y += 20;
    line("Fonts", 22, gold, true);
    line("DejaVu Sans", 16, white, true);
    line("Bitstream Vera licence, with its public-domain changes", 13, grey);
    y += 30;
    line("Thank you for playing.", 18, gold);
    p.end();
    return ToScreenPicture(image, false);
}

// Each job has a key made of what its outputs depend on and a run step that makes them. Anything
// new that a run step reads should go into its key as well.
void AddTalkJobs(Generator& g) {
    {
        Job job;
        job.name = "talk/pictures";
        job.outputs = {{Root::kStage, "disc1/queen.bag"},
                       {Root::kStage, "disc1/intro.bag"},
                       {Root::kStage, "disc1/CREDITS.bag"}};
        // Hashes the drawing sources, so an edit to either one changes the key. The literal can be
        // changed by hand to do the same.
        job.key = [](const Paths& p) {
            std::string source, scene;
            ReadFile(p.source + "/talk.cpp", &source);
            ReadFile(p.source + "/scene.cpp", &scene);  // the scene palette of "bordmax.bmp"
            return HashParts({"talk pictures 2", source, scene});
        };
        job.run = [](const Paths& p, std::string* err) {
            const std::string d = p.stage + "/disc1/";
            // The King's scenes show the same queen ("strip6.bmp": one record serves both).
            const Picture queen = DrawQueen(), crown = DrawCrown();
            // The bags are written one after another, and a failure skips the ones that follow.
            // Queen and crown are drawn once and packed under two names each.
            return WritePictureBag(d + "queen.bag",
                                   {{"GGQUEEN.bmp", queen},
                                    {"GGcrown.bmp", crown},
                                    {"strip6.bmp", queen},
                                    {"crown.bmp", crown}},
                                   err) &&
                   WritePictureBag(d + "intro.bag",
                                   {{"movdrop.bmp", DrawIntroPicture("movdrop.bmp")},
                                    {"movgone2.bmp", DrawIntroPicture("movgone2.bmp")},
                                    {"bordmax.bmp", DrawIntroPicture("bordmax.bmp")}},
                                   err) &&
                   WritePictureBag(d + "CREDITS.bag", {{"CREDITS.bmp", DrawCredits()}}, err);
        };
        g.Add(std::move(job));
    }
    {
        // Each queen line's record from its own clip, as the manifest records the clip.
        Job job;
        job.name = "talk/sync.bag";
        job.outputs = {{Root::kStage, "kestrix/sync.bag"}};
        // The run step reads these wave files, so the jobs that make them have to come first.
        for (const QueenLipSync& line : QueenLipSyncLines())
            job.deps.push_back("clip/" + line.clip);
        // Covers the speech numbers and clip hashes but not talk.cpp, unlike the other two keys. A
        // change to the loudness code alone leaves the key as it was, so the literal has to be
        // changed with it.
        job.key = [](const Paths& p) {
            std::vector<std::string> parts = {"sync 1"};
            for (const QueenLipSync& line : QueenLipSyncLines()) {
                parts.push_back(std::to_string(line.speech));
                parts.push_back(p.RecordedHash({Root::kWork, "clips/snd" + line.clip.substr(0, 1) +
                                                                 "/" + line.clip + ".wav"}));
            }
            return HashParts(parts);
        };
        job.run = [](const Paths& p, std::string* err) {
            BagPacker packer;
            for (const QueenLipSync& line : QueenLipSyncLines()) {
                std::string wave;
                std::vector<std::int16_t> samples;
                int rate = 0;
                // The folder ends in the first character of the clip's name: clip 0010 is read
                // from clips/snd0/0010.wav. The key above spells the same path.
                const std::string path =
                    p.work + "/clips/snd" + line.clip.substr(0, 1) + "/" + line.clip + ".wav";
                // One bad clip fails the job before anything is written.
                if (!ReadFile(path, &wave) || !ReadWaveSamples(wave, &samples, &rate)) {
                    *err = "cannot read " + path;
                    return false;
                }
                // The member is named after the speech, while the record inside carries the clip
                // number; stoi turns "0010" into 10. Clip names must therefore begin with digits.
                packer.Add(lipsync::MemberName(line.speech),
                           lipsync::Write(LipSyncFromSamples(std::stoi(line.clip), samples, rate)));
            }
            const std::vector<BYTE> image = packer.Build();
            return !image.empty() && WriteFileAtomic(p.stage + "/kestrix/sync.bag",
                                                     std::string(image.begin(), image.end()));
        };
        g.Add(std::move(job));
    }
    {
        // The intro movie: drawn frames with the intro music, MJPEG and PCM in an AVI.
        Job job;
        job.name = "talk/intro.avi";
        job.outputs = {{Root::kStage, "disc1/intro.avi"}};
        job.deps = {"clip/0010"};
        job.key = [](const Paths& p) {
            std::string source;
            ReadFile(p.source + "/talk.cpp", &source);
            // The encoder's version is part of the key, since another ffmpeg may encode the same
            // frames differently.
            return HashParts({"intro movie 1", source, ToolVersion({"ffmpeg", "-version"}),
                              p.RecordedHash({Root::kWork, "clips/snd0/0010.wav"})});
        };
        job.run = [](const Paths& p, std::string* err) {
            const std::string scratch = p.work + "/talk-movie";
            // Frames left by an interrupted run would match ffmpeg's file pattern and end up in
            // the movie.
            fs::remove_all(scratch);
            fs::create_directories(scratch);
            for (int i = 0; i < kMovieFrames; ++i) {
                char name[32];
                // Three digits, f000 to f089, to match the pattern given to ffmpeg below.
                std::snprintf(name, sizeof name, "/f%03d.png", i);
                if (!MovieFrame(i).save(QString::fromStdString(scratch + name), "PNG")) {
                    *err = "cannot write a movie frame";
                    return false;
                }
            }
            const std::string out = p.stage + "/disc1/intro.avi";
            // ffmpeg does not create missing folders for its output.
            MakeParentFolders(out);
            // Takes the picture from the first input and the sound from the second, and ends with
            // the shorter one. The bitexact flags, dropped metadata and single thread keep
            // run-dependent details out, so the same input gives the same file.
            const bool ok = RunProgram({"ffmpeg",
                                        "-nostdin",
                                        "-loglevel",
                                        "error",
                                        "-y",
                                        "-framerate",
                                        std::to_string(kMovieRate),
                                        "-i",
                                        scratch + "/f%03d.png",
                                        "-i",
                                        p.work + "/clips/snd0/0010.wav",
                                        "-map",
                                        "0:v",
                                        "-map",
                                        "1:a",
                                        "-c:v",
                                        "mjpeg",
                                        "-q:v",
                                        "4",
                                        "-pix_fmt",
                                        "yuvj420p",
                                        "-c:a",
                                        "pcm_s16le",
                                        "-shortest",
                                        "-fflags",
                                        "+bitexact",
                                        "-flags:v",
                                        "+bitexact",
                                        "-flags:a",
                                        "+bitexact",
                                        "-map_metadata",
                                        "-1",
                                        "-threads",
                                        "1",
                                        out},
                                       "", err);
            // Done whether or not ffmpeg succeeded, hence the result is kept in ok first.
            fs::remove_all(scratch);
            return ok;
        };
        g.Add(std::move(job));
    }
}

}  // namespace content
