#include "engine/pgn.h"

#include <cctype>

#include "engine/notation.h"

namespace chess {

namespace {

// Splits movetext into tokens, dropping comments, variations, NAGs and move numbers.
std::vector<std::string> MovetextTokens(const std::string& text, size_t pos) {
    std::vector<std::string> out;
    int variation = 0;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty() && variation == 0)
            out.push_back(cur);
        cur.clear();
    };
    for (size_t i = pos; i < text.size(); ++i) {
        char c = text[i];
        if (c == '{') {
            flush();
            size_t e = text.find('}', i);
            if (e == std::string::npos)
                break;
            i = e;
        } else if (c == ';') {
            flush();
            size_t e = text.find('\n', i);
            if (e == std::string::npos)
                break;
            i = e;
        } else if (c == '(') {
            flush();
            ++variation;
        } else if (c == ')') {
            flush();
            if (variation)
                --variation;
        } else if (c == '[' && variation == 0 && cur.empty()) {
            break;  // the next game's tags
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            flush();
        } else if (c == '.') {
            cur.clear();  // "12." or "12..." : a move number
        } else {
            cur += c;
        }
    }
    flush();
    return out;
}

bool IsResult(const std::string& t) {
    return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*";
}

}  // namespace

bool ReadPgn(const std::string& text, PgnGame& game, std::string* error) {
    game = PgnGame{};
    size_t i = 0;
    // Tags: [Name "value"] lines.
    while (true) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i >= text.size() || text[i] != '[')
            break;
        size_t e = text.find(']', i);
        if (e == std::string::npos)
            break;
        std::string tag = text.substr(i + 1, e - i - 1);
        size_t sp = tag.find(' ');
        size_t q1 = tag.find('"'), q2 = tag.rfind('"');
        if (sp != std::string::npos && q1 != std::string::npos && q2 > q1)
            game.tags.emplace_back(tag.substr(0, sp), tag.substr(q1 + 1, q2 - q1 - 1));
        i = e + 1;
    }
    Position pos;
    for (auto& [name, value] : game.tags) {
        if (name == "FEN") {
            if (!pos.SetFen(value, error))
                return false;
            game.startFen = value;
        }
        // Only a game-end marker: the result is written back as the movetext's last word.
        if (name == "Result" && IsResult(value))
            game.result = value;
    }
    std::vector<std::string> tokens = MovetextTokens(text, i);
    if (tokens.empty() && game.tags.empty()) {
        if (error)
            *error = "no game in the file";
        return false;
    }
    for (const std::string& t : tokens) {
        if (IsResult(t)) {
            game.result = t;
            break;
        }
        if (t[0] == '$' || t.find_first_not_of("0123456789") == std::string::npos)
            continue;
        Move m = ParseSan(pos, t);
        if (m == MOVE_NONE)
            break;
        game.moves.push_back(m);
        pos.DoMove(m);
    }
    return true;
}

std::string WritePgn(const PgnGame& game) {
    std::string out;
    auto tag = [&](const std::string& name, const std::string& fallback) {
        std::string value = fallback;
        for (auto& [n, v] : game.tags)
            if (n == name)
                value = v;
        out += "[" + name + " \"" + value + "\"]\n";
    };
    tag("Event", "?");
    tag("Site", "?");
    tag("Date", "????.??.??");
    tag("Round", "?");
    tag("White", "?");
    tag("Black", "?");
    out += "[Result \"" + game.result + "\"]\n";
    Position pos;
    if (!game.startFen.empty()) {
        pos.SetFen(game.startFen);
        out += "[SetUp \"1\"]\n[FEN \"" + game.startFen + "\"]\n";
    }
    out += "\n";
    std::string line;
    auto word = [&](const std::string& w) {
        if (!line.empty() && line.size() + 1 + w.size() > 79) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line += w;
    };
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

std::string WriteCoordinateMoves(const std::vector<Move>& moves) {
    std::string out;
    for (Move m : moves)
        out += MoveToCoordinate(m) + " ";
    out += "::\n";
    return out;
}

}  // namespace chess
