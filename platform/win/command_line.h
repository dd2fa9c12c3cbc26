// Splitting a Windows-style command line into words. Programs are started from one command-line
// string, as the system writes them; no shell ever sees it, so these rules alone decide where
// one word ends and the next begins.
#pragma once

#include <string>
#include <vector>

namespace win {

// Words are separated by blanks and tabs. A double quote starts or ends a quoted stretch in
// which blanks belong to the word; "" inside one stands for a literal quote. Backslashes are
// literal except before a quote: 2n of them and a quote give n backslashes and a delimiting
// quote, 2n+1 give n backslashes and a literal quote. The first word (the program) ends at the
// first blank outside quotes and knows no backslash rules.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace win
