// The text of a file of the source tree, for tests that check a document
// against the table in the code that it describes.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The file at PATH, relative to the root of the source tree; empty when it
// cannot be read.
inline std::string source_file(const std::string& path) {
    const std::filesystem::path root =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream in(root / path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of TEXT from the line that is HEAD up to the first empty line
// after it, HEAD included, each with its newline; empty when there is no
// such line.
inline std::string block_from(const std::string& text, const std::string& head) {
    std::size_t at = text.find("\n" + head + "\n");
    if (at == std::string::npos) {
        return "";
    }
    ++at;
    const std::size_t end = text.find("\n\n", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

// The text of one line of roff as it reads: a font macro's arguments (.B,
// .BI, .BR, .IR ...) joined without blanks, as the macro joins them, quotes
// taken off, \- as -; any other line as it is.
inline std::string roff_text(const std::string& line) {
    std::string out;
    std::size_t i = 0;
    const bool macro = line.starts_with(".B") || line.starts_with(".I") || line.starts_with(".R");
    if (macro) {
        i = line.find(' ');
        i = i == std::string::npos ? line.size() : i + 1;
    }
    bool quoted = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (macro && c == '"') {
            quoted = !quoted;
        } else if (macro && c == ' ' && !quoted) {
            continue;
        } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
            out += '-';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The tags of the .TP paragraphs of section SECTION (.SH SECTION) of a
// manual page, in their order, each as roff_text gives it.
inline std::vector<std::string> man_tags(const std::string& page, const std::string& section) {
    std::vector<std::string> tags;
    std::istringstream in(page);
    std::string line;
    bool inside = false, tag = false;
    while (std::getline(in, line)) {
        if (line.starts_with(".SH ")) {
            inside = line == ".SH " + section;
        } else if (inside && line == ".TP") {
            tag = true;
        } else if (tag) {
            tags.push_back(roff_text(line));
            tag = false;
        }
    }
    return tags;
}
