// The real `king` and `queen` programs, started through `run386` and driven over pipes with
// the exact byte forms the system sends; replies are read the way the system reads them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/notation.h"
#include "engine/protocol.h"
#include "support/child_process.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int SLOW = 5;  // sanitizers slow every process down
#else
constexpr int SLOW = 1;
#endif
constexpr int REPLY_MS = 15000;

// The staged install folder: $KESTRIX_STAGE/kestrix, else the one beside this test's build
// folder (build/tests/<test> -> build/stage/kestrix).
std::string Stage() {
    if (const char* s = std::getenv("KESTRIX_STAGE"))
        return std::string(s) + "/kestrix/";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? size_t(n) : 0);
    path.resize(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    path.resize(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    return path + "/stage/kestrix/";
}

// "text" CR LF NUL, the form of SendCommand and of the raw commands.
std::string Line(const std::string& text) {
    return text + "\r\n" + std::string(1, '\0');
}
// A move or a promotion letter: the characters and a zero byte.
std::string Bare(const std::string& text) {
    return text + std::string(1, '\0');
}

// The move as the system's move-line reader takes it: skip letters, blanks and digits; after
// '.', skip three characters, else blanks; then characters 0, 1, 3 and 4 of the next five.
std::string SystemMoveText(const std::string& reply) {
    size_t i = 0;
    while (i < reply.size() && std::isalpha(static_cast<unsigned char>(reply[i])))
        ++i;
    while (i < reply.size() && reply[i] == ' ')
        ++i;
    while (i < reply.size() && std::isdigit(static_cast<unsigned char>(reply[i])))
        ++i;
    if (i < reply.size() && reply[i] == '.') {
        i += 3;
    } else {
        while (i < reply.size() && reply[i] == ' ')
            ++i;
    }
    if (i + 5 > reply.size())
        return "";
    return reply.substr(i, 2) + reply.substr(i + 3, 2);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

bool AllDigits(const std::string& s, size_t from = 0) {
    return s.size() > from && s.find_first_not_of("0123456789", from) == std::string::npos;
}

// The digits that end `text` right before `suffix` ("45000n/s" -> "45000").
std::string DigitsBefore(const std::string& text, const std::string& suffix) {
    size_t at = text.rfind(suffix);
    if (at == std::string::npos)
        return "";
    size_t b = at;
    while (b > 0 && std::isdigit(static_cast<unsigned char>(text[b - 1])))
        --b;
    return text.substr(b, at - b);
}

// Whether `line` is "#It <depth> <sign> <pawns> t<n> n<n> s<n> <pv...>" with a blank after the
// sign (or "<sign>mate <n>"), which both of the system's score readers accept. Returns the
// first PV word.
std::string ScoreLinePv(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string x; in >> x;)
        w.push_back(x);
    if (w.size() < 8 || w[0] != "#It" || !AllDigits(w[1]))
        return "";
    bool pawns = (w[2] == "+" || w[2] == "-") && w[3].size() >= 4 && w[3][w[3].size() - 3] == '.' &&
                 AllDigits(w[3].substr(0, w[3].size() - 3)) && AllDigits(w[3], w[3].size() - 2);
    bool mate = (w[2] == "+mate" || w[2] == "-mate") && AllDigits(w[3]);
    if (!pawns && !mate)
        return "";
    if (w[4][0] != 't' || !AllDigits(w[4], 1) || w[5][0] != 'n' || !AllDigits(w[5], 1) ||
        w[6][0] != 's' || !AllDigits(w[6], 1))
        return "";
    return w[7].size() >= 4 && w[7].size() <= 8 ? w[7] : "";
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class Engine {
  public:
    Engine(const std::string& folder, const std::string& program = "queen.exe",
           std::vector<std::string> args = {"-h0"}) {
        args.insert(args.begin(), program);
        started = p.Start(Stage() + "run386", args, folder);
    }
    // Writes the bytes and returns the output up to and including the next prompt.
    std::string Send(const std::string& bytes, int timeoutMs = REPLY_MS) {
        p.Write(bytes);
        return Prompt(timeoutMs);
    }
    std::string Prompt(int timeoutMs = REPLY_MS) {
        std::string got;
        auto r = p.ReadUntil(")", timeoutMs * SLOW, &got);
        EXPECT_EQ(r, ChildProcess::ReadResult::FOUND) << "no prompt; output so far: " << got;
        return got;
    }
    ChildProcess p;
    bool started = false;
};

// A setting line and its prompt; the progress commands ("p0", "p1", "p3") get none.
void SendSetting(Engine& e, const std::string& command, int timeoutMs = REPLY_MS) {
    if (command[0] == 'p')
        e.p.Write(Line(command));
    else
        EXPECT_EQ(e.Send(Line(command), timeoutMs), ")") << command;
}

class EngineProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kestrix-engine-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + folder).c_str()); }
    void WritePositionFile(const std::string& placementAndSide) {
        std::ofstream(folder + "/zuzuza.epd")
            << "d8 v2 " << placementAndSide << " kqKQ - ; id mv 1;";
    }
    // A queen in force mode, started and ready.
    std::unique_ptr<Engine> ForcedQueen() {
        auto e = std::make_unique<Engine>(folder);
        EXPECT_TRUE(e->started);
        EXPECT_EQ(e->Prompt(), ")");
        EXPECT_EQ(e->Send(Line("r")), ")");
        EXPECT_EQ(e->Send(Line("b")), ")");
        return e;
    }
    std::string folder;
};

TEST(EngineInput, SplitsOnZeroBytesAndStripsLineEnds) {
    struct Case {
        const char* name;
        std::vector<std::string> feeds;
        std::vector<std::string> tokens;
    };
    const std::string z(1, '\0');
    const Case cases[] = {
        {"raw command and move", {"g\r\n" + z + "e2e4" + z}, {"g", "e2e4"}},
        {"empty tokens and blanks skipped", {z + "\r\n" + z + "  la1 \r\n" + z}, {"la1"}},
        {"token split across reads", {"w 12", " 9000\r", "\n" + z}, {"w 12 9000"}},
        {"short g without line end", {"g" + z}, {"g"}},
        {"no terminator yet", {"e2e4"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chess::InputSplitter s;
        std::vector<std::string> got;
        for (const std::string& f : c.feeds)
            s.Feed(f.data(), f.size(), got);
        EXPECT_EQ(got, c.tokens);
    }
}

TEST_F(EngineProtocol, KingStartsLikeTheSystemExpects) {
    Engine king(folder, "king.exe", {"-h0"});
    ASSERT_TRUE(king.started);
    EXPECT_EQ(king.Prompt(), ")");
    EXPECT_EQ(king.Send(Line("r")), ")");
    EXPECT_EQ(king.Send(Line("b")), ")");
    EXPECT_EQ(king.Send(Line("ln1")), ")");
    // Unknown commands get the prompt alone, never "Illegal".
    EXPECT_EQ(king.Send(Line("xyzzy")), ")");
}

TEST_F(EngineProtocol, MovesAreAcceptedRefusedOrAskForAPromotion) {
    auto e = ForcedQueen();
    EXPECT_EQ(e->Send(Bare("e2e4")), "HUM e2-e4\nBlack to move\n)");
    EXPECT_EQ(e->Send(Bare("e2e5")), "Illegal\n)");
    EXPECT_EQ(e->Send(Bare("e7e4")), "Illegal\n)");

    struct Case {
        const char* letter;
        const char* line;
    };
    // "q" while a promotion is pending is the queen, not the quit command.
    for (Case c :
         {Case{"n", "HUM a7-a8=N"}, Case{"q", "HUM a7-a8=Q+"}, Case{"x", "HUM a7-a8=Q+"}}) {
        SCOPED_TRACE(c.letter);
        WritePositionFile("4k3/P7/8/8/8/8/8/4K3 w");
        EXPECT_EQ(e->Send(Bare("n")), ")");  // (not pending here: "n" is the new-game command)
        EXPECT_NE(e->Send(Line("{")).find("Pred"), std::string::npos);
        EXPECT_NE(e->Send(Bare("a7a8")).find("Promote"), std::string::npos);
        std::string hum = e->Send(Bare(c.letter));
        EXPECT_EQ(Lines(hum)[0], c.line);
        EXPECT_EQ(SystemMoveText(hum), "a7a8");
    }
}

TEST_F(EngineProtocol, GoPlaysAMoveWithAScoreLineAndMovesGetReplies) {
    Engine e(folder);
    e.Prompt();
    e.Send(Line("b"));
    e.Send(Line("lu1"));
    std::string comp = e.Send(Line("g"));
    ASSERT_EQ(comp.rfind("COMP ", 0), 0u) << comp;
    std::vector<std::string> lines = Lines(comp);
    ASSERT_EQ(lines.size(), 4u) << comp;
    chess::Position start;
    chess::Move m = chess::ParseCoordinateMove(start, SystemMoveText(comp));
    EXPECT_NE(m, chess::MOVE_NONE) << comp;
    // Both of the system's score readers: a blank after the sign, then three words and the PV.
    std::string firstPv = ScoreLinePv(lines[1]);
    ASSERT_FALSE(firstPv.empty()) << lines[1];
    EXPECT_EQ(firstPv.substr(0, 4), SystemMoveText(comp));  // the PV starts with the move
    EXPECT_EQ(lines[2], "Black to move");

    // Outside force mode an accepted move is answered by the engine itself.
    std::string hum = e.Send(Bare("e7e5"));
    EXPECT_EQ(hum.rfind("HUM e7-e5\n", 0), 0u) << hum;
    std::string reply = e.Prompt();
    EXPECT_EQ(reply.rfind("COMP ", 0), 0u) << reply;
}

// The readers take a side line's promotion, check and mate marks from its words: every word of
// the variation carries them, up to the mate.
TEST_F(EngineProtocol, EveryVariationWordCarriesItsMarks) {
    auto e = ForcedQueen();
    struct Case {
        const char* name;
        const char* position;
        const char* lastMarks;  // how the variation's last word ends
        const char* inside;     // a text the words after the first hold
    };
    const Case cases[] = {
        {"two rooks mate in two", "7k/8/8/8/8/8/R7/1R4K1 w", "++", "8++"},
        {"quiet move, a king's step, then a promotion's mate", "k7/2P5/8/1K6/8/8/8/8 w", "++",
         "c7c8="},
    };
    // A marked word: two squares, then "=N|B|R|Q" for a promotion, then "+" or "++".
    const auto markedWord = [](const std::string& x) {
        auto square = [&](size_t i) {
            return x.size() > i + 1 && x[i] >= 'a' && x[i] <= 'h' && x[i + 1] >= '1' &&
                   x[i + 1] <= '8';
        };
        if (!square(0) || !square(2))
            return false;
        size_t i = 4;
        if (i < x.size() && x[i] == '=') {
            if (i + 1 >= x.size() || std::string("NBRQ").find(x[i + 1]) == std::string::npos)
                return false;
            i += 2;
        }
        const std::string mark = x.substr(i);
        return mark.empty() || mark == "+" || mark == "++";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePositionFile(c.position);
        ASSERT_EQ(e->Send(Line("{")), "VRAK SAYS\nPred\n)");
        e->Send(Line("lu2"));
        std::string comp = e->Send(Line("g"));
        ASSERT_EQ(comp.rfind("COMP ", 0), 0u) << comp;
        std::vector<std::string> lines = Lines(comp);
        ASSERT_FALSE(ScoreLinePv(lines[1]).empty()) << lines[1];
        std::istringstream in(lines[1]);
        std::vector<std::string> w;
        for (std::string x; in >> x;)
            w.push_back(x);
        ASSERT_GE(w.size(), 8u);
        std::vector<std::string> pv(w.begin() + 7, w.end());
        ASSERT_GE(pv.size(), 3u) << lines[1];
        for (const std::string& x : pv) {
            EXPECT_LE(x.size(), 8u) << x;
            EXPECT_TRUE(markedWord(x)) << x << " in " << lines[1];
        }
        const std::string rest = lines[1].substr(lines[1].find(pv[0]) + pv[0].size());
        EXPECT_NE(rest.find(c.inside), std::string::npos) << lines[1];
        const std::string& last = pv.back();
        EXPECT_EQ(last.substr(last.size() - 2), c.lastMarks) << lines[1];
        e->Send(Line("n"));
    }
}

TEST_F(EngineProtocol, AlternativesRunOutWithNoMoreAltAndRestoreThePosition) {
    // White: Ka1 and Ph2 against a loose rook on b2: exactly h3, h4 and Kxb2 are legal.
    WritePositionFile("k7/8/8/8/8/8/1r5P/K7 w");
    auto e = ForcedQueen();
    ASSERT_NE(e->Send(Line("{")).find("Pred"), std::string::npos);
    e->Send(Line("ld3"));
    std::set<std::string> seen;
    std::string first = e->Send(Line("g"));
    seen.insert(SystemMoveText(first));
    for (int i = 0; i < 2; ++i) {
        std::string alt = e->Send(Line("m"));
        ASSERT_EQ(alt.rfind("COMP ", 0), 0u) << alt;
        seen.insert(SystemMoveText(alt));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"h2h3", "h2h4", "a1b2"}));
    EXPECT_EQ(e->Send(Line("m")), "No more alt\n)");
    EXPECT_EQ(e->Send(Line(">tempnew.tmp")), ")");
    EXPECT_EQ(ReadFile(folder + "/tempnew.tmp"), "::\n");
}

TEST_F(EngineProtocol, TakeBackAnswersWithTheBoardAtOnce) {
    auto e = ForcedQueen();
    e->Send(Bare("e2e4"));
    e->Send(Bare("e7e5"));
    long long t0 = NowMs();
    std::string dump = e->Send(Line("t"));
    EXPECT_LT(NowMs() - t0, 100 * SLOW);
    const std::string expected =
        "TAKBAK HH\n"
        "br bn bb bq bk bb bn br \n"
        "bp bp bp bp bp bp bp bp \n"
        "------------------------\n"
        "------------------------\n"
        "------------WP ---------\n"
        "------------------------\n"
        "WP WP WP WP ---WP WP WP \n"
        "WR WN WB WQ WK WB WN WR \n"
        ")";
    EXPECT_EQ(dump, expected);
    EXPECT_EQ(dump.size(), 10u + 200u + 1u);
    e->Send(Line("t"));
    // Nothing left to take back: the board is still sent.
    EXPECT_EQ(e->Send(Line("t")).substr(0, 35), "TAKBAK HH\nbr bn bb bq bk bb bn br \n");
}

TEST_F(EngineProtocol, SetUpRereadsThePositionFileOnEveryBrace) {
    auto e = ForcedQueen();
    struct Case {
        const char* name;
        const char* position;
        const char* answer;  // null: refused
    };
    const Case cases[] = {
        {"ordinary position", "4k3/8/8/8/8/8/4P3/4K3 w", "VRAK SAYS\nPred\n)"},
        {"king and knight against king", "4k3/8/8/8/8/8/8/3NK3 b", "VRAK SAYS\nINS MAT\n)"},
        {"no white king", "4k3/8/8/8/8/8/4P3/8 w", nullptr},
        {"pawn on the last rank", "3Pk3/8/8/8/8/8/8/4K3 w", nullptr},
        {"side not to move in check", "4k3/8/8/8/8/8/8/4K2r b", nullptr},
        {"unknown piece letter", "4k3/8/8/8/8/8/8/4Kz2 w", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePositionFile(c.position);
        std::string got = e->Send(Line("{"));
        if (c.answer) {
            EXPECT_EQ(got, c.answer);
        } else {
            EXPECT_EQ(got.rfind("VRAK SAYS\n", 0), 0u) << got;
            EXPECT_EQ(got.find("Pred"), std::string::npos) << got;
            EXPECT_EQ(got.find("INS MAT"), std::string::npos) << got;
        }
        EXPECT_EQ(got.find("No more positions"), std::string::npos);
    }
    // The file always claims "kqKQ": only rights the placement allows are kept.
    WritePositionFile("r3k2r/8/8/8/8/8/8/R3K3 w");
    ASSERT_EQ(e->Send(Line("{")), "VRAK SAYS\nPred\n)");
    EXPECT_EQ(e->Send(Bare("e1g1")), "Illegal\n)");
    EXPECT_EQ(Lines(e->Send(Bare("e1c1")))[0], "HUM e1-c1");
    EXPECT_EQ(Lines(e->Send(Bare("e8g8")))[0], "HUM e8-g8");
}

TEST_F(EngineProtocol, ZeroByteInThePositionFileIsNoPiece) {
    auto e = ForcedQueen();
    std::ofstream(folder + "/zuzuza.epd", std::ios::binary)
        << "d8 v2 4k3/8/8/8/8/8/8/4K2" << '\0' << " w kqKQ - ; id mv 1;";
    std::string got = e->Send(Line("{"));
    EXPECT_EQ(got.rfind("VRAK SAYS\nRefused: ", 0), 0u) << got;
    // The game is still the start position, and nothing the engine writes holds a zero byte.
    std::string board = e->Send(Line("t"));
    EXPECT_EQ(board.find('\0'), std::string::npos);
    EXPECT_EQ(board.substr(0, 35), "TAKBAK HH\nbr bn bb bq bk bb bn br \n");
    EXPECT_EQ(e->Send(Line(">game.pgn")), ")");
    std::string pgn = ReadFile(folder + "/game.pgn");
    EXPECT_FALSE(pgn.empty());
    EXPECT_EQ(pgn.find('\0'), std::string::npos);
    EXPECT_EQ(pgn.find("[FEN"), std::string::npos) << pgn;
}

TEST_F(EngineProtocol, PgnGoesOutAndComesBackIn) {
    auto e = ForcedQueen();
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5c6", "d7c6", "e1g1"})
        e->Send(Bare(m));
    EXPECT_EQ(e->Send(Line(">tempold.tmp")), ")");
    std::string pgn = ReadFile(folder + "/tempold.tmp");
    EXPECT_NE(pgn.find("[Result \"*\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O *"), std::string::npos)
        << pgn;

    EXPECT_EQ(e->Send(Line("n")), ")");
    EXPECT_EQ(e->Send(Line("<tempold.tmp")), ")");
    EXPECT_EQ(e->Send(Line(">tempnew.tmp")), ")");
    EXPECT_EQ(ReadFile(folder + "/tempnew.tmp"),
              "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1 ::\n");

    // Comments, variations, annotations and a promotion, read as the import would send them.
    std::ofstream(folder + "/tempold.tmp")
        << "[Event \"x\"]\n\n1. e4 {best} (1. d4 d5) e5 $1 2. Nf3 1-0\n";
    e->Send(Line("<tempold.tmp"));
    e->Send(Line(">tempnew.tmp"));
    EXPECT_EQ(ReadFile(folder + "/tempnew.tmp"), "e2e4 e7e5 g1f3 ::\n");
    // A game from another position cannot be replayed from the start: refused, and the engine
    // is left a new game with no moves.
    std::ofstream(folder + "/tempold.tmp")
        << "[Event \"x\"]\n[FEN \"8/P6k/8/8/8/8/8/K7 w - - 0 1\"]\n\n1. a8=Q Kg6 1-0\n";
    e->Send(Line("<tempold.tmp"));
    e->Send(Line(">tempnew.tmp"));
    EXPECT_EQ(ReadFile(folder + "/tempnew.tmp"), "::\n");
    EXPECT_EQ(e->Send(Line("t")).substr(0, 35), "TAKBAK HH\nbr bn bb bq bk bb bn br \n");
    EXPECT_EQ(e->Send(Line(">tempold.tmp")), ")");
    EXPECT_NE(ReadFile(folder + "/tempold.tmp").find("\n*\n"), std::string::npos);
    // A name with a folder part is not a file of the current folder: refused.
    EXPECT_EQ(e->Send(Line(">../escape.tmp")), ")");
    EXPECT_FALSE(std::ifstream(folder + "/../escape.tmp"));
}

// The import's answer file for our own PGN fixtures, as sites and programs write them: the main
// line's moves, "[unreadable]" where the line stops at a move that cannot be replayed, and a
// lone "::" for a file with no game or a game that cannot be replayed from the start.
TEST_F(EngineProtocol, PgnFixturesGiveTheirMainLineOrTheWordThatStopsIt) {
    auto e = ForcedQueen();
    const std::string fixtures = std::string(std::getenv("KESTRIX_SOURCE")) + "/tests/common/pgn/";
    const std::string bareMoves =
        "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 f8e7 d1d2 "
        "e8g8 e1c1 b8d7 g2g4 b7b5 g4g5 b5b4 c3e2 f6e8 f3f4 a6a5 f4f5 a5a4 b3d4 e5d4 e2d4 b4b3 "
        "c1b1 b3c2 d4c2 e6b3 a2b3 a4b3 ";
    const std::string ruyLopez =
        "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 "
        "c6b8 d2d4 b8d7 c3c4 c7c6 ";
    const struct {
        const char* file;
        std::string answer;
    } cases[] = {
        {"site_export.pgn",
         "e2e4 e7e5 g1f3 b8c6 f1c4 c6d4 f3e5 d8g5 e5f7 g5g2 h1f1 g2e4 c4e2 d4f3 ::\n"},
        {"variations_nags.pgn", "d2d4 g8f6 c2c4 e7e6 g1f3 d7d5 g2g3 d5c4 f1g2 f8b4 c1d2 a7a5 ::\n"},
        {"bare_movetext.pgn", bareMoves + "::\n"},
        {"long_algebraic.pgn",
         "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1 c8g4 h2h3 g4f3 d1f3 d8f6 f3f6 g8f6 d2d3 "
         "e8c8 f1e1 f6d7 ::\n"},
        {"castling_en_passant.pgn",
         "e2e4 g8f6 e4e5 d7d5 e5d6 c7d6 g1f3 b8c6 f1c4 e7e6 e1g1 f8e7 d2d4 e8g8 f1e1 d6d5 c4d3 "
         "c6b4 b1c3 b4d3 d1d3 b7b6 c1g5 c8b7 g5f6 e7f6 d3b5 a7a6 b5b3 e6e5 c3d5 e5d4 ::\n"},
        {"promotion.pgn", "h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 g8f6 g7h8q f6g8 h8g8 ::\n"},
        {"several_games.pgn", "f2f3 e7e5 e1f2 d7d5 f2g3 ::\n"},
        {"latin1_tags.pgn", "e2e4 e7e5 g1f3 g8f6 ::\n"},
        {"start_fen.pgn", "d2d4 d7d5 ::\n"},
        {"illegal_twelfth.pgn", ruyLopez + "[unreadable] ::\n"},
        {"null_move.pgn", "e2e4 e7e5 g1f3 [unreadable] ::\n"},
        {"junk.pgn", "[unreadable] ::\n"},
        {"fen_game.pgn", "::\n"},
        {"chess960.pgn", "::\n"},
        {"tags_only.pgn", "::\n"},
        {"empty.pgn", "::\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(folder + "/tempold.tmp", std::ios::binary) << ReadFile(fixtures + c.file);
        ASSERT_EQ(e->Send(Line("<tempold.tmp")), ")");
        ASSERT_EQ(e->Send(Line(">tempnew.tmp")), ")");
        EXPECT_EQ(ReadFile(folder + "/tempnew.tmp"), c.answer);
    }
    // A comment of 2 MB, and the same game written back and read again gives the same line.
    std::ofstream(folder + "/tempold.tmp")
        << "1. e4 {" << std::string(2 << 20, 'c') << "} e5 2. Nf3 *\n";
    e->Send(Line("<tempold.tmp"));
    e->Send(Line(">tempnew.tmp"));
    EXPECT_EQ(ReadFile(folder + "/tempnew.tmp"), "e2e4 e7e5 g1f3 ::\n");
    std::ofstream(folder + "/tempold.tmp", std::ios::binary) << ReadFile(fixtures + "castling_en_passant.pgn");
    e->Send(Line("<tempold.tmp"));
    e->Send(Line(">tempnew.tmp"));
    const std::string line = ReadFile(folder + "/tempnew.tmp");
    e->Send(Line(">tempold.tmp"));
    e->Send(Line("n"));
    e->Send(Line("<tempold.tmp"));
    e->Send(Line(">tempnew.tmp"));
    EXPECT_EQ(ReadFile(folder + "/tempnew.tmp"), line);
    // A set-up game exports its position, and its import is refused.
    e->Send(Line("n"));
    WritePositionFile("7k/8/8/8/8/8/R7/K7 w");
    e->Send(Line("{"));
    e->Send(Bare("a2a3"));
    e->Send(Line(">tempold.tmp"));
    const std::string setUp = ReadFile(folder + "/tempold.tmp");
    EXPECT_NE(setUp.find("[SetUp \"1\"]\n[FEN \"7k/8/8/8/8/8/R7/K7 w - - 0 1\"]"),
              std::string::npos)
        << setUp;
    e->Send(Line("<tempold.tmp"));
    e->Send(Line(">tempnew.tmp"));
    EXPECT_EQ(ReadFile(folder + "/tempnew.tmp"), "::\n");
}

TEST_F(EngineProtocol, StatusLinesNameEveryEndOfGame) {
    auto e = ForcedQueen();
    struct Case {
        const char* name;
        const char* setup;  // a position for "{", "<" + PGN text, or null for the start position
        std::vector<const char*> moves;
        const char* moveLine;  // of the last move
        const char* status;
    };
    const Case cases[] = {
        {"check", nullptr, {"e2e4", "f7f6", "d1h5"}, "HUM d1-h5+", "CHECK"},
        {"mate", nullptr, {"f2f3", "e7e5", "g2g4", "d8h4"}, "HUM d8-h4++", "MATE"},
        {"stalemate", "7k/8/8/5Q2/8/8/8/K7 w", {"f5g6"}, "HUM f5-g6", "STALE"},
        {"insufficient material", "7k/8/8/8/8/8/n7/KB6 w", {"a1a2"}, "HUM a1-a2", "INS"},
        {"threefold repetition",
         nullptr,
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
         "HUM f6-g8",
         "DRAW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e->Send(Line("n"));
        if (c.setup && c.setup[0] == '<') {
            std::ofstream(folder + "/game.pgn") << c.setup + 1;
            e->Send(Line("<game.pgn"));
        } else if (c.setup) {
            WritePositionFile(c.setup);
            ASSERT_EQ(e->Send(Line("{")), "VRAK SAYS\nPred\n)");
        }
        std::string last;
        for (const char* m : c.moves)
            last = e->Send(Bare(m));
        std::vector<std::string> lines = Lines(last);
        ASSERT_EQ(lines.size(), 3u) << last;
        EXPECT_EQ(lines[0], c.moveLine);
        EXPECT_EQ(lines[1], c.status);
        EXPECT_EQ(lines[2], ")");
    }
    // No move is possible after mate or stalemate: "g" says so.
    EXPECT_EQ(e->Send(Line("n")), ")");
    for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"})
        e->Send(Bare(m));
    EXPECT_EQ(e->Send(Line("g")), "No more alt\n)");
}

// A hundred plies without a capture or a pawn move, none of them repeating a position, end in
// the fifty-move draw: the rook snakes over ranks 2 to 6, the white king steps aside once and
// the rook snakes back, while the black king goes to and fro.
TEST_F(EngineProtocol, AHundredQuietPliesGiveTheFiftyMoveDraw) {
    auto e = ForcedQueen();
    WritePositionFile("7k/8/8/8/8/8/R7/K7 w");
    ASSERT_EQ(e->Send(Line("{")), "VRAK SAYS\nPred\n)");
    std::vector<std::string> path;
    for (int rank = 0; rank < 5; ++rank)
        for (int i = 0; i < 6; ++i)
            path.push_back(std::string(1, char('a' + (rank % 2 ? 5 - i : i))) + char('2' + rank));
    std::vector<std::string> white;
    for (size_t i = 1; i < path.size(); ++i)
        white.push_back(path[i - 1] + path[i]);
    white.push_back("a1b1");
    for (size_t i = path.size() - 1; i > 0; --i)
        white.push_back(path[i] + path[i - 1]);
    std::string last;
    for (int ply = 0; ply < 100; ++ply) {
        const std::string move = ply % 2 ? (ply % 4 == 1 ? "h8g8" : "g8h8") : white[ply / 2];
        last = e->Send(Bare(move));
        if (ply < 99) {
            ASSERT_EQ(last.find("DRAW 50"), std::string::npos)
                << "drawn early at ply " << ply + 1 << ": " << last;
        }
    }
    std::vector<std::string> lines = Lines(last);
    ASSERT_EQ(lines.size(), 3u) << last;
    EXPECT_EQ(lines[1], "DRAW 50");
}

TEST_F(EngineProtocol, AutoPlayStopsWithPredAtOnce) {
    Engine e(folder);
    e.Prompt();
    e.Send(Line("b"));
    e.Send(Line("lu1"));
    EXPECT_EQ(e.Send(Line("a")), ")");
    std::string got;
    ASSERT_EQ(e.p.ReadUntil("COMP", 5000 * SLOW, &got), ChildProcess::ReadResult::FOUND);
    e.p.ReadFor(300);
    long long t0 = NowMs();
    e.p.Write(Line("r"));
    ASSERT_EQ(e.p.ReadUntil("Pred", 1000 * SLOW, &got), ChildProcess::ReadResult::FOUND) << got;
    EXPECT_LT(NowMs() - t0, 100 * SLOW);
    // Both sides stopped: nothing more is played.
    std::string rest = e.p.ReadFor(1500);
    EXPECT_EQ(rest.find("COMP"), std::string::npos) << rest;
}

TEST_F(EngineProtocol, EndsPromptlyOnQuitOrEndOfInput) {
    struct Case {
        const char* name;
        std::string before;  // sent first
        bool closeInput;
    };
    const Case cases[] = {
        {"quit while idle", "", false},
        {"quit while searching", Line("lu30") + Line("g"), false},
        {"end of input while searching", Line("lu30") + Line("g"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e(folder, "king.exe");
        e.Prompt();
        e.p.Write(c.before);
        e.p.ReadFor(300);
        long long t0 = NowMs();
        if (c.closeInput)
            e.p.CloseInput();
        else
            e.p.Write(Line("q"));
        EXPECT_TRUE(e.p.WaitExit(2000 * SLOW));
        EXPECT_LT(NowMs() - t0, 500 * SLOW);
    }
}

TEST_F(EngineProtocol, BenchmarkAnswersAfterAQuietSpellAtTheRatedRate) {
    Engine e(folder);
    e.Prompt();
    e.Send(Line("b"));
    for (const char* c : {"r", "n", "e", "p1", "c", "c", "v0", "lu4"})
        SendSetting(e, c);
    e.p.Write(Line("g"));
    // The system drains for as long as output keeps coming in 100 ms steps: stay quiet first.
    std::string early = e.p.ReadFor(1000);
    EXPECT_EQ(early.find("n/s"), std::string::npos) << early;
    std::string got;
    ASSERT_EQ(e.p.ReadUntil("n/s", 10000 * SLOW, &got), ChildProcess::ReadResult::FOUND);
    std::string digits = DigitsBefore(got, "n/s");
    ASSERT_FALSE(digits.empty()) << got;
    int nps = std::stoi(digits);
    EXPECT_GE(nps, 10000);
    EXPECT_LE(nps, chess::RATED_NODE_RATE + 1000);
    e.Prompt();
    for (const char* c : {"p1", "n", "e", "c", "c", "lsl", "r"})
        SendSetting(e, c);
    // The benchmark is off again: "g" plays a move.
    e.Send(Line("lu1"));
    EXPECT_EQ(e.Send(Line("g")).rfind("COMP ", 0), 0u);
}

TEST_F(EngineProtocol, SettingsDuringASearchDoNotAbortIt) {
    Engine e(folder);
    e.Prompt();
    e.Send(Line("b"));
    e.Send(Line("lu2"));
    long long t0 = NowMs();
    e.p.Write(Line("g"));
    e.p.ReadFor(200);
    for (const char* c : {"j", "w 100 9000", "v0", "c", "p1"})
        SendSetting(e, c, 200);
    std::string comp = e.Prompt();
    EXPECT_EQ(comp.rfind("COMP ", 0), 0u) << comp;
    EXPECT_GE(NowMs() - t0, 1000);  // it kept thinking for its level's time
}

bool IsCoordinateMove(const std::string& w) {
    return (w.size() == 4 || (w.size() == 5 && std::strchr("qrbn", w[4]))) && w[0] >= 'a' &&
           w[0] <= 'h' && w[1] >= '1' && w[1] <= '8' && w[2] >= 'a' && w[2] <= 'h' && w[3] >= '1' &&
           w[3] <= '8';
}

// The progress line's shape, as the thinking view splits it: three characters, then the score
// ("+0.25", "-M2"), the nodes, the depth, "t<n>", "s<n>" and the line in coordinates, single
// blanks between, the LF at the end.
bool IsProgressLine(const std::string& line) {
    if (line.empty() || line.back() != '\n' || line.find("  ") != std::string::npos)
        return false;
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string x; in >> x;)
        w.push_back(x);
    if (w.size() < 6 || w[0] != "#Pr" || (w[1][0] != '+' && w[1][0] != '-'))
        return false;
    const std::string score = w[1].substr(1);
    const bool pawns = score.size() >= 4 && score[score.size() - 3] == '.' &&
                       AllDigits(score.substr(0, score.size() - 3)) &&
                       AllDigits(score, score.size() - 2);
    const bool mate = score[0] == 'M' && AllDigits(score, 1);
    if ((!pawns && !mate) || !AllDigits(w[2]) || !AllDigits(w[3]) || w[4][0] != 't' ||
        !AllDigits(w[4], 1) || w[5][0] != 's' || !AllDigits(w[5], 1))
        return false;
    return std::all_of(w.begin() + 6, w.end(), IsCoordinateMove);
}

TEST(EngineProgress, LinesCarryScoreDepthAndLineAndStayWithinTheReadersWindow) {
    struct Case {
        const char* name;
        chess::Value score;
        int pvLength;
        const char* start;
    };
    const Case cases[] = {
        {"pawns ahead", 25, 3, "#Pr +0.25 "},
        {"pawns behind", -150, 1, "#Pr -1.50 "},
        {"mate in 3", chess::MateIn(5), 5, "#Pr +M3 "},
        {"mated in 2", chess::MatedIn(4), 4, "#Pr -M2 "},
        {"a line too long for the window", 0, 120, "#Pr +0.00 "},
        {"no line", 0, 0, "#Pr +0.00 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chess::SearchResult r;
        r.score = c.score;
        r.depth = 7;
        r.nodes = 123456;
        r.ms = 2500;
        for (int i = 0; i < c.pvLength; ++i)
            r.pv.push_back(chess::MakeMove(chess::SQ_E2, chess::Square(chess::SQ_E2 + 8)));
        std::string line = chess::ProgressLine(r);
        EXPECT_TRUE(IsProgressLine(line)) << line;
        EXPECT_EQ(line.rfind(c.start, 0), 0u) << line;
        EXPECT_NE(line.find(" 123456 7 t250 s49382"), std::string::npos) << line;
        EXPECT_LE(line.size(), chess::PROGRESS_LINE_MAX);
        if (c.pvLength <= 5)
            EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 5 + c.pvLength) << line;
        else
            EXPECT_GT(line.size(), chess::PROGRESS_LINE_MAX - 6) << "cut more than it had to";
    }
}

TEST(EngineProgress, OnlyBetweenP3AndP0AndNeverAPromptForThem) {
    std::mutex lock;
    std::string out, err;
    chess::EngineProtocol engine(
        chess::EngineKind::QUEEN, 16 << 20,
        [&](const std::string& t) {
            std::lock_guard<std::mutex> g(lock);
            out += t;
        },
        [&](const std::string& t) {
            std::lock_guard<std::mutex> g(lock);
            err += t;
        });
    engine.Start();
    for (const char* c : {"b", "lu1", "p3"})
        engine.Handle(c);
    {
        std::lock_guard<std::mutex> g(lock);
        EXPECT_EQ(out, ")))") << "p3 answered on the output";
        out.clear();
    }
    engine.Handle("g");
    engine.WaitIdle();
    std::vector<std::string> lines;
    std::string comp;
    {
        std::lock_guard<std::mutex> g(lock);
        lines = Lines(err);
        comp = out;
        err.clear();
    }
    ASSERT_GE(lines.size(), 2u) << "one line per iteration";
    int depth = 0;
    for (const std::string& line : lines) {
        ASSERT_TRUE(IsProgressLine(line + "\n")) << line;
        std::istringstream in(line.substr(3));
        std::string score;
        long long nodes = 0;
        int d = 0;
        in >> score >> nodes >> d;
        EXPECT_GT(d, depth) << line;
        depth = d;
    }
    // The last line's variation begins with the move the engine then played.
    std::vector<std::string> words;
    std::istringstream last(lines.back());
    for (std::string w; last >> w;)
        words.push_back(w);
    ASSERT_GT(words.size(), 6u) << lines.back();
    EXPECT_EQ(words[6], SystemMoveText(comp)) << lines.back() << "\n" << comp;

    engine.Handle("p0");
    engine.Handle("n");
    engine.Handle("g");
    engine.WaitIdle();
    engine.Handle("j");
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(err, "") << "progress after p0";
}

TEST_F(EngineProtocol, AnErrorPipeNobodyReadsNeverStallsTheEngine) {
    // The engine's standard error goes into a FIFO that only the shell itself holds open, so
    // nothing ever reads it; "j" with progress on writes a line there each time.
    const std::string fifo = folder + "/err.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ChildProcess p;
    ASSERT_TRUE(p.Start(
        "/bin/sh", {"-c", "exec 2<>err.fifo; exec " + Stage() + "run386 queen.exe -h0"}, folder));
    ASSERT_EQ(p.ReadUntil(")", REPLY_MS * SLOW), ChildProcess::ReadResult::FOUND);
    std::string burst = Line("b") + Line("lu1") + Line("p3");
    for (int i = 0; i < 6000; ++i)  // far more than the pipe holds
        burst += Line("j");
    ASSERT_TRUE(p.Write(burst));
    ASSERT_TRUE(p.Write(Line("g")));
    std::string got;
    EXPECT_EQ(p.ReadUntil("COMP", REPLY_MS * SLOW, &got), ChildProcess::ReadResult::FOUND)
        << "the engine stalled on its error output";
    p.Write(Line("q"));
    EXPECT_TRUE(p.WaitExit(2000 * SLOW));
}

TEST(EngineCommandLine, PerftAndARepeatableBenchSignature) {
    auto run = [](const std::string& args) {
        ChildProcess p;
        std::istringstream in(args);
        std::vector<std::string> v;
        for (std::string a; in >> a;)
            v.push_back(a);
        EXPECT_TRUE(p.Start(Stage() + "queen", v));
        return p.ReadFor(20000 * SLOW);
    };
    EXPECT_NE(run("perft 4").find("Nodes: 197281\n"), std::string::npos);
    auto benchNodes = [](const std::string& out) {
        size_t at = out.find("Nodes searched: ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    std::string a = benchNodes(run("bench 7")), b = benchNodes(run("bench 7"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace
