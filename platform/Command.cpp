/*
 * Builds a command's text form word by word, quoting so that Windows argument parsing gives back
 * the same words.
 */
#include "platform/Command.h"

namespace platform {

std::string quoteWindowsArg(const std::string& word, bool force) {
    const bool needs = word.empty() || word.find_first_of(" \t\n\v\"") != std::string::npos;
    if (!needs && !force) return word;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // One held backslash before a quote becomes three: two for itself, one to escape the
            // quote.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // Doubled, so that the last one does not escape the closing quote.
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

std::string Command::commandLine() const {
    std::string line = quoteWindowsArg(program, quoteProgram);
    for (const auto& a : args) {
        line += ' ';
        line += quoteWindowsArg(a);
    }
    return line;
}

}  // namespace platform
