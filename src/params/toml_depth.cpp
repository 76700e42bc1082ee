/*
 * Goes through the text once in a loop without recursion, so a deeply nested text costs this check
 * no extra stack. The scanner holds the position and the line number, and its skips are the only
 * way forward. The main loop decides from two flags whether a key may start here: if so, the key's
 * parts are counted as a whole, otherwise one token or character is passed over. Brackets outside
 * table headers move a nesting counter, and the first count above the limit ends the walk.
 */
#include "params/toml_depth.h"

namespace {

bool bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// A walk through the text, counting its lines.
class Scan {
  public:
    explicit Scan(std::string_view text) : text_(text) {}

    bool done() const { return at_ >= text_.size(); }
    // Past the end this gives '\0', which is no quote, blank or key character, so loops looking
    // for those stop by themselves. A '\0' in the text looks the same: only done() tells the end.
    char peek(std::size_t ahead = 0) const {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
    }
    bool looking_at(std::string_view s) const { return text_.substr(at_, s.size()) == s; }
    // Stops at the end, so at_ never exceeds the size, which substr in looking_at needs.
    void skip(std::size_t n = 1) {
        for (; n > 0 && !done(); --n) {
            line_ += text_[at_++] == '\n' ? 1 : 0;
        }
    }
    std::uint32_t line() const { return line_; }
    void skip_blanks() {
        while (peek() == ' ' || peek() == '\t') {
            skip();
        }
    }

    // A string starting here ("...", '...', """...""" or '''...'''), to its
    // end or to the end of the line where a one-line string is not closed.
    void skip_string() {
        const char quote = peek();
        const std::string_view triple = quote == '"' ? "\"\"\"" : "'''";
        if (looking_at(triple)) {
            skip(3);
            while (!done() && !looking_at(triple)) {
                // A backslash escapes only in "..." strings, so \" does not close one; in '...' it
                // is an ordinary character.
                skip(quote == '"' && peek() == '\\' ? 2 : 1);
            }
            skip(3);
            while (peek() == quote) {
                skip();  // up to two quotes of the string's own before the end
            }
            return;
        }
        skip();
        while (!done() && peek() != quote && peek() != '\n') {
            // A backslash just before a line end is passed alone, so that the newline still ends
            // an unclosed string.
            skip(quote == '"' && peek() == '\\' && peek(1) != '\n' ? 2 : 1);
        }
        if (peek() == quote) {
            skip();
        }
    }

    // The parts of a key starting here: bare or quoted, joined by dots.
    int key_parts() {
        // Dots inside quotes do not separate: a . "b.c" gives 2. A dot with no part after it adds
        // nothing, and 0 means no key starts here.
        int parts = 0;
        while (true) {
            skip_blanks();
            if (peek() == '"' || peek() == '\'') {
                skip_string();
            } else if (bare_key_char(peek())) {
                while (bare_key_char(peek())) {
                    skip();
                }
            } else {
                return parts;
            }
            ++parts;
            skip_blanks();
            if (peek() != '.') {
                return parts;
            }
            skip();
        }
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::uint32_t line_ = 1;
};

}  // namespace

std::optional<DepthFault> toml_depth_fault(std::string_view text, int max) {
    Scan s(text);
    int nesting = 0;         // arrays and inline tables open here
    bool key_place = true;   // at the start of a line, after "{" or after ","
    bool line_start = true;  // nothing but blanks before on this line
    const auto too_many_parts = [&](int parts) -> std::optional<DepthFault> {
        if (parts > max) {
            return DepthFault{s.line(), "a key of more than " + std::to_string(max) +
                                            " parts (a.b.c...): a picture file needs 2"};
        }
        return std::nullopt;
    };
    while (!s.done()) {
        s.skip_blanks();
        const char c = s.peek();
        // Within an open array, a "[" at the start of a line is a nested array, not a header.
        if (line_start && nesting == 0 && c == '[') {
            // A table header, [a.b] or [[a.b]].
            s.skip(s.peek(1) == '[' ? 2 : 1);
            if (auto f = too_many_parts(s.key_parts())) {
                return f;
            }
            key_place = line_start = false;
            continue;
        }
        // Array values after a comma or a newline are counted here too: 2.5 makes two parts, so
        // max must be at least 2 for such arrays to pass.
        if (key_place && (bare_key_char(c) || c == '"' || c == '\'')) {
            // Taken before the key is read, since a triple-quoted part can run over several lines.
            const std::uint32_t line = s.line();
            if (auto f = too_many_parts(s.key_parts())) {
                f->line = line;
                return f;
            }
            key_place = line_start = false;
            continue;
        }
        key_place = line_start = false;
        switch (c) {
            case '\n':
                key_place = line_start = true;
                s.skip();
                break;
            case '#':
                // The newline stays, so that the next round marks the start of a line.
                while (!s.done() && s.peek() != '\n') {
                    s.skip();
                }
                break;
            case '"':
            case '\'':
                s.skip_string();
                break;
            case '[':
            case '{':
                // With max 8, the eighth open bracket passes and the ninth is refused.
                if (++nesting > max) {
                    return DepthFault{s.line(), "arrays or inline tables nested more than " +
                                                    std::to_string(max) +
                                                    " deep: a picture file needs 2"};
                }
                key_place = c == '{';
                s.skip();
                break;
            case ']':
            case '}':
                // The closing brackets of a header arrive here with nesting at 0, which must not
                // go negative.
                nesting -= nesting > 0 ? 1 : 0;
                s.skip();
                break;
            case ',':
                key_place = true;
                s.skip();
                break;
            default:
                s.skip();
                break;
        }
    }
    return std::nullopt;
}
