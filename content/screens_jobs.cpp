// The jobs of the opponent screens' archive and the Nobles' opponent files, and the screens'
// contact sheet.
#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "content/screens.h"
#include "media/bag_archive.h"
#include "media/dib.h"
#include "resources/opponent_screens.h"

namespace content {

namespace os = opponent_screens;

namespace {

constexpr unsigned kArchiveNameId = 61653;

// Cuts the line at the first '#' and splits the rest at white space, so no field can hold either.
// A blank or comment line gives no tokens, and the '\r' of a CRLF line end is dropped as white
// space.
std::vector<std::string> Tokens(std::string line) {
    const auto hash = line.find('#');
    if (hash != std::string::npos)
        line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> out;
    for (std::string w; words >> w;)
        out.push_back(w);
    return out;
}

std::string StringsPath(const std::string& contentSource) {
    return contentSource + "/../resources/data/strings.txt";
}

}  // namespace

// Returns what follows the tab on the first line that starts with the id. An unreadable file, an
// absent id and an empty text all give "", so callers cannot tell them apart.
std::string ResourceString(const std::string& contentSource, unsigned id) {
    std::string text;
    if (!ReadFile(StringsPath(contentSource), &text))
        return "";
    std::istringstream lines(text);
    // The tab keeps an id from matching a longer one: 616 does not match the line of 61653.
    const std::string prefix = std::to_string(id) + "\t";
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    }
    return "";
}

std::string ScreenArchiveName(const std::string& contentSource) {
    return ResourceString(contentSource, kArchiveNameId);
}

bool ParseScreenTexts(const std::string& text, const std::string& name,
                      std::map<std::string, std::string>* texts, std::string* error) {
    // Filled here and moved out only at the end, so a failure leaves the caller's map unchanged.
    std::map<std::string, std::string> out;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Only a '#' in the first column makes a comment; a later one stays part of the text.
        if (line.empty() || line[0] == '#')
            continue;
        const auto space = line.find(' ');
        const std::string where = name + ":" + std::to_string(number) + ": ";
        // The stem ends at the first space, and the rest of the line, further spaces included, is
        // the text. For "queen " the space is at 5 and the size is 6, so 5 + 1 >= 6 rejects it.
        if (space == std::string::npos || space + 1 >= line.size()) {
            *error = where + "want a stem and its text";
            return false;
        }
        const std::string stem = line.substr(0, space);
        if (!out.emplace(stem, line.substr(space + 1)).second) {
            *error = where + "\"" + stem + "\" appears twice";
            return false;
        }
    }
    // Row 0 of the table is exempt, and stems that the table does not hold are accepted.
    for (int i = 1; i < os::kRows; ++i)
        if (!out.count(os::kTable[i].stem)) {
            *error = name + ": no text for \"" + os::kTable[i].stem + "\"";
            return false;
        }
    *texts = std::move(out);
    return true;
}

bool ParseNobles(const std::string& text, const std::string& name, std::vector<Noble>* nobles,
                 std::string* error) {
    std::vector<Noble> out;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::vector<std::string> t = Tokens(line);
        if (t.empty())
            continue;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (t.size() != 9) {
            *error = where + "want a title, six levels and two tree stems";
            return false;
        }
        Noble n;
        n.title = t[0];
        // Tokens splits at spaces, so a title writes them as '_': "Old_Duke" becomes "Old Duke".
        for (char& c : n.title)
            if (c == '_')
                c = ' ';
        OpponentRecord& r = n.record;
        // The order here is the column order of the file: token 0 is the title, so token i + 1
        // fills fields[i].
        int32_t* fields[] = {&r.vLevel, &r.style, &r.tempo, &r.iLevel, &r.bookDepth, &r.zLevel};
        for (int i = 0; i < 6; ++i) {
            const std::string& v = t[std::size_t(i) + 1];
            // Exactly one digit, so "10" and "05" both fail and subtracting '0' gives 1 to 9.
            if (v.size() != 1 || v[0] < '1' || v[0] > '9') {
                *error = where + "level \"" + v + "\" is not 1-9";
                return false;
            }
            *fields[i] = v[0] - '0';
        }
        // The stem "abc" gives "commoner\abcw.gam" for White and "commoner\abcb.gam" for Black.
        const std::string white = "commoner\\" + t[7] + "w.gam";
        const std::string black = "commoner\\" + t[8] + "b.gam";
        // Copies no terminator and at most one byte less than the array holds, so a longer path is
        // cut. AddScreenJobs reads both arrays as C strings, which needs a zero byte after the
        // text.
        std::memcpy(r.whiteTree, white.data(), std::min(white.size(), sizeof r.whiteTree - 1));
        std::memcpy(r.blackTree, black.data(), std::min(black.size(), sizeof r.blackTree - 1));
        out.push_back(std::move(n));
    }
    *nobles = std::move(out);
    return true;
}

// Reads and checks both sources now, so malformed text fails here and not when a job runs. The
// screens job is added before nobles.txt is read, so a failure in the second half leaves that job
// in the generator.
bool AddScreenJobs(Generator& g, const std::set<std::string>& trees, std::string* error) {
    const std::string source = g.GetPaths().source;
    std::string cardsText, noblesText;
    // Shared with the run function, which needs the texts after this function has returned.
    auto texts = std::make_shared<std::map<std::string, std::string>>();
    if (!ReadFile(source + "/screens/cards.txt", &cardsText)) {
        *error = "cannot read screens/cards.txt";
        return false;
    }
    if (!ParseScreenTexts(cardsText, "screens/cards.txt", texts.get(), error))
        return false;
    const std::string archive = ScreenArchiveName(source);
    if (archive.empty()) {
        *error = "resources/data/strings.txt has no string 61653 (the screens' archive)";
        return false;
    }
    {
        Job job;
        job.name = "screens";
        const std::string path = "disc1/" + archive;
        job.outputs = {{Root::kStage, path}};
        // The key covers the archive's name, the texts, the Qt version and three source files, so
        // a change in any of them changes it. Editing the leading string changes the key when none
        // of these differ.
        job.key = [cardsText, archive](const Paths& p) {
            return HashParts({"screens 1", archive, cardsText, qVersion(),
                              HashFile(p.source + "/screens.cpp"),
                              HashFile(p.source + "/screen_font.cpp"),
                              HashFile(p.source + "/../resources/opponent_screens.h")});
        };
        job.run = [texts, path](const Paths& p, std::string* err) {
            const std::vector<BYTE> image = BuildScreenArchive(*texts);
            // An empty image counts as a failure and is tested first, so nothing is written for
            // it.
            if (image.empty() ||
                !WriteFileAtomic(p.stage + "/" + path, std::string(image.begin(), image.end()))) {
                *err = "cannot make " + path;
                return false;
            }
            return true;
        };
        g.Add(std::move(job));
    }

    auto nobles = std::make_shared<std::vector<Noble>>();
    if (!ReadFile(source + "/opponents/nobles.txt", &noblesText)) {
        *error = "cannot read opponents/nobles.txt";
        return false;
    }
    if (!ParseNobles(noblesText, "opponents/nobles.txt", nobles.get(), error))
        return false;
    Job job;
    job.name = "nobles";
    for (const Noble& n : *nobles) {
        for (const char* tree : {n.record.whiteTree, n.record.blackTree}) {
            // The record keeps backslashes while the set of trees uses stage paths, so
            // "commoner\abcw.gam" is looked up as "disc1/commoner/abcw.gam". A noble whose tree is
            // not in the set stops the setup.
            std::string stage = std::string("disc1/") + tree;
            std::replace(stage.begin(), stage.end(), '\\', '/');
            if (!trees.count(stage)) {
                *error = "opponents/nobles.txt: no opening source makes " + stage;
                return false;
            }
        }
        // The run function builds this path again for writing; the two must stay the same.
        job.outputs.push_back({Root::kStage, "kestrix/" + n.title + ".opp"});
    }
    // Only the source text is hashed, so a change in how records are filled or written needs a new
    // leading string to change the key.
    job.key = [noblesText](const Paths&) { return HashParts({"nobles 1", noblesText}); };
    job.run = [nobles](const Paths& p, std::string* err) {
        for (const Noble& n : *nobles) {
            uint8_t bytes[OpponentRecord::kBytes];
            n.record.Write(bytes);
            const std::string path = "kestrix/" + n.title + ".opp";
            // The size is passed because the record is binary: a zero byte would end a plain C
            // string early.
            if (!WriteFileAtomic(p.stage + "/" + path,
                                 std::string(reinterpret_cast<const char*>(bytes), sizeof bytes))) {
                *err = "cannot write " + path;
                return false;
            }
        }
        return true;
    };
    g.Add(std::move(job));
    return true;
}

namespace {

// Looks up each pixel's index in the picture's own colour table. The result has no alpha, so a
// sprite's key pixels show in their table colour.
QImage ToImage(const CDIB& dib) {
    QImage image(dib.Width(), dib.Height(), QImage::Format_RGB32);
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x) {
            const RGBQUAD c = dib.GetColorTable()[*dib.GetPixelAddress(x, y)];
            image.setPixel(x, y, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    return image;
}

// Places pictures left to right in rows `width` wide, each scaled by `scale`.
class Sheet {
  public:
    explicit Sheet(int width) : m_width(width) {}
    void Add(const QImage& image, double scale) {
        const QImage scaled =
            scale == 1.0 ? image
                         : image.scaled(int(image.width() * scale), int(image.height() * scale),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Wraps when the picture would cross the right edge. At width 1340, pictures 450 wide go
        // to x = 0 and 458; the third would end at 916 + 450 = 1366, so it starts a new row.
        // Testing m_x > 0 lets a picture wider than the sheet stay in an empty row.
        if (m_x + scaled.width() > m_width && m_x > 0) {
            m_x = 0;
            m_y += m_rowHeight + 8;
            m_rowHeight = 0;
        }
        m_items.push_back({QPoint(m_x, m_y), scaled});
        m_x += scaled.width() + 8;
        m_rowHeight = std::max(m_rowHeight, scaled.height());
    }
    // Starts a row even if the current one has room, with a wider gap than wrapping leaves. On an
    // empty row it only adds 16 pixels.
    void NewRow() {
        m_x = 0;
        m_y += m_rowHeight + 16;
        m_rowHeight = 0;
    }
    bool Save(const std::string& path) const {
        // The last row ends at m_y + m_rowHeight; the extra 8 makes room for the shift of 8 that
        // every picture gets below as a top margin.
        QImage sheet(m_width, m_y + m_rowHeight + 8, QImage::Format_RGB32);
        sheet.fill(QColor(200, 200, 200));
        QPainter p(&sheet);
        for (const auto& [at, image] : m_items)
            p.drawImage(at + QPoint(0, 8), image);
        p.end();
        return sheet.save(QString::fromStdString(path));
    }

  private:
    int m_width, m_x = 0, m_y = 0, m_rowHeight = 0;
    std::vector<std::pair<QPoint, QImage>> m_items;
};

}  // namespace

// Reads the pictures from the staged archive, so the screens job must have run before. The first
// member that cannot be read ends the work before either sheet is saved.
bool MakeScreenSheets(const Paths& paths, const std::string& folder, std::string* error) {
    const std::string archive = ScreenArchiveName(paths.source);
    const std::string disc = paths.stage + "/disc1/";
    auto load = [&](const std::string& member, QImage* out) {
        CDIB dib;
        if (!dib.Load(disc.c_str(), archive.c_str(), member.c_str())) {
            *error = "cannot read " + member + " from " + disc + archive;
            return false;
        }
        *out = ToImage(dib);
        return true;
    };
    QImage image;
    Sheet screens(1340);
    for (const char* name : {"layout1.bmp", "auto.bmp", "lab.bmp", "net.bmp"}) {
        if (!load(name, &image))
            return false;
        screens.Add(image, 1.0);
    }
    screens.NewRow();
    if (!load("opptree.bmp", &image))
        return false;
    screens.Add(image, 1.0);
    for (const char* name : {"Cancel.bmp", "1auto.bmp", "2auto.bmp", "3auto.bmp", "1lab.bmp",
                             "2lab.bmp", "3lab.bmp", "1net.bmp", "2net.bmp", "3net.bmp"}) {
        if (!load(name, &image))
            return false;
        screens.Add(image, 1.0);
    }
    Sheet cards(1340);
    for (int i = os::kFirstCharacter; i < os::kRows; ++i) {
        const std::vector<std::string> members = CardMembers(os::kTable[i].stem);
        if (!load(members[0], &image))
            return false;
        cards.Add(image, 0.5);
        // Breaks after table rows such as 9 and 15, six cards apart. The remainder counts from the
        // start of the table, so it has to be matched to kFirstCharacter if that moves.
        if (i % 6 == 3)
            cards.NewRow();
    }
    cards.NewRow();
    for (int i = os::kFirstCharacter; i < os::kRows; ++i)
        for (int b = 1; b <= 3; ++b) {
            // Element 0 of CardMembers is the card, used above; 1 to 3 are its buttons.
            if (!load(CardMembers(os::kTable[i].stem)[std::size_t(b)], &image))
                return false;
            cards.Add(image, 1.0);
        }
    // Saving an image does not create its folder. A failure here throws and does not set `error`.
    std::filesystem::create_directories(folder);
    if (!screens.Save(folder + "/screens.png") || !cards.Save(folder + "/cards.png")) {
        *error = "cannot write the screens' sheets in " + folder;
        return false;
    }
    return true;
}

}  // namespace content
