/*
 * Converts PGN text into a start position with a move list, and such a list back into text.
 * ReadPgn walks the text with a single index, collects the tags, sets up its board at the first
 * main-line word and passes candidate words to ParsePgnMove, which matches them against the legal
 * moves of that board. A move found is played before the next word is read, since the same text
 * can mean different moves in different positions. WritePgn replays the list in the same way,
 * because move numbers and SAN depend on the position before the move.
 */
#include "engine/pgn.h"

#include <cctype>
#include <cstring>

#include "engine/movegen.h"
#include "engine/notation.h"

namespace chess {

namespace {

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Characters that end a movetext word.
bool IsDelimiter(char c) {
    // '[' is included so that a tag glued to a result, as in "1-0[Event", still leaves "1-0" as a
    // word of its own.
    return IsSpace(c) || c == '{' || c == '}' || c == ';' || c == '(' || c == ')' || c == '[';
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsResult(const std::string& t) {
    // "½-½" in UTF-8 and in Latin-1 as well.
    return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*" || t == "\xC2\xBD-\xC2\xBD" ||
           t == "\xBD-\xBD";
}

// Call it only after IsResult: everything that is not one of the three tokens tested comes out as
// a draw.
std::string NormalResult(const std::string& t) {
    return t == "1-0" || t == "0-1" || t == "*" ? t : "1/2-1/2";
}

// Marks are dropped first, so "O-O+" counts too. ReadPgn also asks this to keep "0-0" from being
// taken for a move number.
bool IsCastlingWord(const std::string& t) {
    std::string core;
    for (char c : t)
        if (!std::strchr("+#!?", c))
            core += c;
    return core == "0-0" || core == "0-0-0" || core == "O-O" || core == "O-O-O" || core == "o-o" ||
           core == "o-o-o";
}

// The standard start, also when a FEN gives it (its move counters aside).
bool IsStandardStart(const std::string& fen) {
    // Both FENs go through Position and back, so missing fields take their defaults and impossible
    // castling rights are gone before the texts are compared.
    Position start, given;
    start.SetStart();
    if (!given.SetFen(fen))
        return false;
    auto fields = [](const std::string& f) {
        std::string out;
        int spaces = 0;
        for (char c : f) {
            if (c == ' ' && ++spaces == 4)
                break;
            out += c;
        }
        return out;
    };
    return fields(start.Fen()) == fields(given.Fen());
}

// Reads a tag from text[i] == '['; i ends after its ']' (or at the end of the text).
bool ReadTag(const std::string& text, size_t& i, std::pair<std::string, std::string>* tag) {
    const size_t n = text.size();
    ++i;
    while (i < n && IsSpace(text[i]))
        ++i;
    std::string name;
    while (i < n && !IsSpace(text[i]) && text[i] != ']' && text[i] != '"')
        name += text[i++];
    // A line break is not skipped here, so a tag without a value cannot take one from the next
    // line.
    while (i < n && IsSpace(text[i]) && text[i] != '\n')
        ++i;
    std::string value;
    bool quoted = false;
    if (i < n && text[i] == '"') {
        quoted = true;
        for (++i; i < n && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < n && (text[i + 1] == '"' || text[i + 1] == '\\'))
                ++i;
            if (text[i] == '\n')
                break;            // an unclosed value ends with its line
            if (text[i] != '\r')  // no line break is part of a value (none is written back)
                value += text[i];
        }
        if (i < n && text[i] == '"')
            ++i;
    }
    while (i < n && text[i] != ']' && text[i] != '\n')
        ++i;
    if (i < n && text[i] == ']')
        ++i;
    // i has moved past the bad tag even on false, so the caller can drop it and read on. A quoted
    // but empty value is still a tag.
    if (name.empty() || !quoted)
        return false;
    *tag = {name, value};
    return true;
}

}  // namespace

// Strips the token to a piece, optional source hints, a square and a promotion, then wants exactly
// one legal move that fits: "Ng1-f3+" becomes a knight, file g, rank 1 and f3.
Move ParsePgnMove(Position& pos, const std::string& token) {
    // Marks can stack, so the loop runs until a pass removes nothing: "exd6e.p.+!" loses "!", then
    // "+", then "e.p.".
    std::string t = token;
    // Marks after the move: check, mate, annotations and an en passant note.
    for (bool again = true; again && !t.empty();) {
        again = false;
        if (std::strchr("+#!?", t.back())) {
            t.pop_back();
            again = true;
        } else if (t.size() > 4 && Lower(t.substr(t.size() - 4)) == "e.p.") {
            t.resize(t.size() - 4);
            again = true;
        } else if (t.size() > 2 && Lower(t.substr(t.size() - 2)) == "ep" &&
                   std::isdigit(static_cast<unsigned char>(t[t.size() - 3]))) {
            t.resize(t.size() - 2);
            again = true;
        }
    }
    if (t.empty())
        return MOVE_NONE;
    const MoveList legal(pos);
    if (IsCastlingWord(t)) {
        const bool queenSide = t.size() == 5;
        for (const ScoredMove& sm : legal)
            if (KindOf(sm.move) == CASTLING && (ToSq(sm.move) < FromSq(sm.move)) == queenSide)
                return sm.move;
        return MOVE_NONE;
    }
    // These signs add nothing that the legal moves do not settle: "e7-e8=Q" becomes "e7e8Q" and
    // "exd6" becomes "ed6".
    std::string s;
    for (char c : t)
        if (!std::strchr("x:-=", c))
            s += c;
    PieceType promotion = NO_PIECE_TYPE;
    // A letter right after the final rank digit can only be a promotion piece, as in "e8Q";
    // letters other than the four pieces make the token no move.
    if (s.size() >= 3 && std::isdigit(static_cast<unsigned char>(s[s.size() - 2]))) {
        switch (std::tolower(static_cast<unsigned char>(s.back()))) {
            case 'q':
                promotion = QUEEN;
                break;
            case 'r':
                promotion = ROOK;
                break;
            case 'b':
                promotion = BISHOP;
                break;
            case 'n':
                promotion = KNIGHT;
                break;
            default:
                return MOVE_NONE;
        }
        s.pop_back();
    }
    PieceType piece = PAWN;
    bool pieceGiven = true;
    // Piece letters count in upper case only, which keeps "bc4" (a b-pawn capture) apart from
    // "Bc4" (a bishop move).
    if (!s.empty() && std::strchr("KQRBN", s[0])) {
        piece = s[0] == 'K'   ? KING
                : s[0] == 'Q' ? QUEEN
                : s[0] == 'R' ? ROOK
                : s[0] == 'B' ? BISHOP
                              : KNIGHT;
        s.erase(0, 1);
    } else if (!s.empty() && s[0] == 'P') {
        s.erase(0, 1);
    } else {
        pieceGiven = false;
    }
    // What is left: [from file][from rank] destination.
    if (s.size() < 2 || s.size() > 4)
        return MOVE_NONE;
    const char toFile = s[s.size() - 2], toRank = s[s.size() - 1];
    if (toFile < 'a' || toFile > 'h' || toRank < '1' || toRank > '8')
        return MOVE_NONE;
    int fromFile = -1, fromRank = -1;
    // Hints come file first and at most once each: "bd2" gives file b, "e2e4" gives file e and
    // rank 2. Writing k + 2 < size avoids subtracting from an unsigned size.
    for (size_t k = 0; k + 2 < s.size(); ++k) {
        if (s[k] >= 'a' && s[k] <= 'h' && fromFile < 0 && fromRank < 0)
            fromFile = s[k] - 'a';
        else if (s[k] >= '1' && s[k] <= '8' && fromRank < 0)
            fromRank = s[k] - '1';
        else
            return MOVE_NONE;
    }
    const Square to = MakeSquare(toFile - 'a', toRank - '1');
    // Coordinates alone ("e1g1") name the piece by its square.
    const bool anyPiece = !pieceGiven && fromFile >= 0 && fromRank >= 0;
    // Ambiguous text yields MOVE_NONE instead of a guess: "Nd2" fails when two knights can go
    // there.
    Move found = MOVE_NONE;
    int matches = 0;
    for (const ScoredMove& sm : legal) {
        const Move m = sm.move;
        const Square from = FromSq(m);
        if (ToSq(m) != to || (!anyPiece && TypeOf(pos.PieceOn(from)) != piece))
            continue;
        if ((fromFile >= 0 && FileOf(from) != fromFile) ||
            (fromRank >= 0 && RankOf(from) != fromRank))
            continue;
        if (KindOf(m) == PROMOTION) {
            // A promotion without its piece is a queen.
            if (PromotionType(m) != (promotion == NO_PIECE_TYPE ? QUEEN : promotion))
                continue;
        } else if (promotion != NO_PIECE_TYPE) {
            continue;
        }
        found = m;
        ++matches;
    }
    return matches == 1 ? found : MOVE_NONE;
}

bool ReadPgn(const std::string& text, PgnGame& game, std::string* error) {
    game = PgnGame{};
    const size_t n = text.size();
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    Position pos;
    pos.SetStart();
    bool inMovetext = false, ended = false, positionSet = false;
    int depth = 0;  // of variations
    // Applies the tags once, at the first main-line word or after the loop when there is none, so
    // all tags are known by then. A result token read later overrides the Result tag.
    auto startPosition = [&]() -> bool {
        if (positionSet)
            return true;
        positionSet = true;
        for (auto& [name, value] : game.tags) {
            if (name == "FEN") {
                if (!pos.SetFen(value, error))
                    return false;
                // Going back to SetStart also drops the FEN's counters, so the board agrees with
                // an empty startFen, from which WritePgn replays.
                if (IsStandardStart(value))
                    pos.SetStart();
                else
                    game.startFen = value;
            } else if (name == "Variant") {
                const std::string v = Lower(value);
                if (v != "standard" && v != "chess" && v != "normal" && !v.empty())
                    game.variant = value;
            } else if (name == "Result" && IsResult(value)) {
                game.result = NormalResult(value);
            }
        }
        return true;
    };
    while (i < n && !ended) {
        const char c = text[i];
        if (c == '%' && (i == 0 || text[i - 1] == '\n')) {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (IsSpace(c)) {
            ++i;
        } else if (c == '{') {
            // Brace comments do not nest: the first '}' closes one, and an unclosed one swallows
            // the rest of the text.
            const size_t e = text.find('}', i + 1);
            i = e == std::string::npos ? n : e + 1;
        } else if (c == ';') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            if (depth)
                --depth;
            ++i;
        } else if (c == '[' && depth == 0) {
            if (inMovetext)
                break;  // the next game's tags
            std::pair<std::string, std::string> tag;
            if (ReadTag(text, i, &tag))
                game.tags.push_back(tag);
        } else {
            size_t e = i;
            while (e < n && !IsDelimiter(text[e]))
                ++e;
            if (e == i)
                e = i + 1;  // a lone '}' or a '[' inside a variation
            std::string token = text.substr(i, e - i);
            i = e;
            // Dropped before it is looked at, so a result or an illegal move inside a variation
            // cannot end the game.
            if (depth > 0)
                continue;
            if (!inMovetext) {
                inMovetext = true;
                if (!startPosition())
                    return false;
            }
            // Must come before the move number step, because "1-0" and "1/2-1/2" begin with a
            // digit as well.
            if (IsResult(token)) {
                game.result = NormalResult(token);
                break;
            }
            if (token[0] == '$' || token.find_first_not_of("!?") == std::string::npos ||
                token.find_first_not_of(".") == std::string::npos)
                continue;
            const std::string lower = Lower(token);
            if (lower == "e.p." || lower == "ep")
                continue;
            // Cuts a number off the word it is glued to: "12...Nf6" leaves "Nf6", while "12."
            // leaves nothing and is passed over.
            if (std::isdigit(static_cast<unsigned char>(token[0])) && !IsCastlingWord(token)) {
                size_t k = 0;
                while (k < token.size() && std::isdigit(static_cast<unsigned char>(token[k])))
                    ++k;
                if (k < token.size() && token[k] != '.') {
                    game.stopped = true;  // "1." was expected: not a word of the movetext
                    break;
                }
                while (k < token.size() && token[k] == '.')
                    ++k;
                token.erase(0, k);
                if (token.empty())
                    continue;
                if (IsResult(token)) {
                    game.result = NormalResult(token);
                    break;
                }
            }
            const Move m = ParsePgnMove(pos, token);
            if (m == MOVE_NONE) {
                game.stopped = true;  // unreadable, illegal, or a null move ("--", "Z0")
                ended = true;
                break;
            }
            game.moves.push_back(m);
            pos.DoMove(m);
        }
    }
    if (!startPosition())
        return false;
    // A text whose first word is unreadable still counts as a game, with stopped set and no moves.
    if (game.tags.empty() && game.moves.empty() && !game.stopped) {
        if (error)
            *error = "no game in the file";
        return false;
    }
    return true;
}

std::string WritePgn(const PgnGame& game) {
    std::string out;
    auto escaped = [](const std::string& v) {
        std::string e;
        for (char c : v) {
            if (c == '"' || c == '\\')
                e += '\\';
            if (c != '\n' && c != '\r')
                e += c;
        }
        return e;
    };
    auto tag = [&](const std::string& name, const std::string& fallback) {
        std::string value = fallback;
        for (auto& [n, v] : game.tags)
            if (n == name)
                value = v;
        out += "[" + name + " \"" + escaped(value) + "\"]\n";
    };
    tag("Event", "?");
    tag("Site", "?");
    tag("Date", "????.??.??");
    tag("Round", "?");
    tag("White", "?");
    tag("Black", "?");
    // Taken from game.result, not from the tags, so that the header agrees with the token that
    // ends the movetext.
    out += "[Result \"" + game.result + "\"]\n";
    Position pos;
    if (!game.startFen.empty()) {
        pos.SetFen(game.startFen);
        out += "[SetUp \"1\"]\n[FEN \"" + escaped(game.startFen) + "\"]\n";
    }
    out += "\n";
    std::string line;
    // The blank counts towards the 79: a word of 3 fits after a line of 75, but after 76 it starts
    // a new one.
    auto word = [&](const std::string& w) {
        if (!line.empty() && line.size() + 1 + w.size() > 79) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line += w;
    };
    // Black's moves get a number only at the very start: a game that begins at ply 23 opens with
    // "12...", since 1 + 23 / 2 is 12.
    bool first = true;
    for (Move m : game.moves) {
        int number = 1 + pos.GamePly() / 2;
        if (pos.SideToMove() == WHITE)
            word(std::to_string(number) + ".");
        else if (first)
            word(std::to_string(number) + "...");
        word(MoveToSan(pos, m));
        pos.DoMove(m);
        first = false;
    }
    word(game.result);
    out += line + "\n";
    return out;
}

// Each move brings its own trailing blank, so an empty list gives just "::".
std::string WriteCoordinateMoves(const std::vector<Move>& moves, bool stopped) {
    std::string out;
    for (Move m : moves)
        out += MoveToCoordinate(m) + " ";
    if (stopped)
        out += "[unreadable] ";
    out += "::\n";
    return out;
}

}  // namespace chess
