#include "common/usage_text.h"

namespace {

constexpr std::size_t kWidth = 80;

}  // namespace

std::string usage_wrapped(std::string_view words, std::size_t first, std::size_t indent) {
    std::string out;
    std::size_t column = first;
    bool line_start = true;
    while (!words.empty()) {
        const std::size_t blank = words.find(' ');
        const std::string_view word = words.substr(0, blank);
        if (!line_start && column + 1 + word.size() > kWidth) {
            out.append("\n").append(indent, ' ');
            column = indent;
            line_start = true;
        }
        if (!line_start) {
            out.push_back(' ');
            ++column;
        }
        out.append(word);
        column += word.size();
        line_start = false;
        words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
    }
    return out;
}

std::string usage_row(std::string_view left, std::string_view help, std::size_t column) {
    std::string row = "  ";
    row.append(left);
    if (row.size() + 2 > column) {
        row.append("\n");
        row.append(column, ' ');
    } else {
        row.resize(column, ' ');
    }
    row.append(usage_wrapped(help, column, column));
    row.push_back('\n');
    return row;
}
