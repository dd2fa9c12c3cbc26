/*
 * Cuts a command line into words in one pass from left to right. The program name is read first,
 * under simpler rules, then the other words in a loop that also handles backslashes. Both share
 * the index i, which stays at the first character not yet used.
 */
#include "platform/win/command_line.h"

namespace win {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && IsBlank(line[i]))
        ++i;
    // A blank line gives no words, not even an empty program name.
    if (i == n)
        return words;

    // The program name: quotes group, nothing escapes.
    std::string program;
    bool quoted = false;
    for (; i < n; ++i) {
        char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (IsBlank(c) && !quoted) {
            break;
        } else {
            program += c;
        }
    }
    words.push_back(program);

    for (;;) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i == n)
            break;
        std::string word;
        quoted = false;
        while (i < n && (quoted || !IsBlank(line[i]))) {
            char c = line[i];
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                // Three backslashes and a quote give one backslash and a literal quote.
                if (i < n && line[i] == '"') {
                    word.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        word += '"';
                        ++i;
                    }
                    // An even count leaves the quote to the code below.
                } else {
                    word.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // The pair adds one quote and the quoted stretch goes on.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    word += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            word += c;
            ++i;
        }
        // A bare "" still adds an empty word, and an unclosed quote runs to the end of the line.
        words.push_back(word);
    }
    return words;
}

}  // namespace win
