// Picture files: any bytes at all give either pictures or the lines that
// say why not, never both; each line names the file and a line of it, and
// what is accepted lies inside every range of the format and reads back
// the same from the text that --list-pictures would print. Used by the
// libFuzzer target and by the test that replays its corpus.
//
// Input format: the bytes of the file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/width.h"
#include "params/picture_file.h"

namespace picture_file_check {

// What is wrong with an accepted picture, or nothing.
inline std::string fault_of(const PictureParams& p) {
    if (!width_ok(p.precision)) {
        return "a width of " + std::to_string(p.precision) + " bits";
    }
    for (const Units r : {p.XBEG_R, p.YBEG_R, p.ZBEG_R, p.TBEG_R}) {
        if (!fits_width(r.units, p.precision)) {
            return "a start value outside its width";
        }
    }
    if (p.LEN_R.units < 1 || !fits_width(p.LEN_R.units, p.precision)) {
        return "an edge outside 1 ... the width's largest";
    }
    for (const std::int16_t d : {p.XDIR, p.YDIR, p.ZDIR}) {
        if (d != 1 && d != -1) {
            return "a direction " + std::to_string(d);
        }
    }
    if (p.ITERMAX < 1 || p.ITERMAX > width_iter_max(p.precision) || p.ITERMIN < 0 ||
        p.ITERMIN > p.ITERMAX || p.COLSTEP < 1) {
        return "a band or colour step out of range";
    }
    if (p.SLICES.size() > 255) {
        return "a pattern of " + std::to_string(p.SLICES.size()) + " characters";
    }
    for (const char c : p.SLICES) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return "a pattern byte outside ASCII";
        }
    }
    if (picture_range_fault(p)) {
        return "a picture that leaves its width";
    }
    return {};
}

// What is wrong with the message ERROR about TEXT, or nothing: it is lines
// "fuzz.toml:LINE: what", LINE a line of the file and never smaller than
// the line before, at most 20 of them, and then perhaps "fuzz.toml: and N
// more"; no line is empty and none holds a control character.
inline std::string error_fault(std::string_view text, const std::string& error) {
    std::size_t lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    const std::string head = "fuzz.toml:";
    std::size_t shown = 0, last = 0;
    std::size_t start = 0;
    while (start <= error.size()) {
        const std::size_t end = std::min(error.find('\n', start), error.size());
        const std::string_view l = std::string_view(error).substr(start, end - start);
        start = end + 1;
        for (const char c : l) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                return "a control character in: " + std::string(l);
            }
        }
        if (l.rfind(head, 0) != 0) {
            return "not FILE:LINE: what: " + std::string(l);
        }
        if (l.substr(head.size()).starts_with(" and ") && end == error.size() && shown == 20) {
            break;  // the last line: how many more
        }
        std::size_t at = head.size();
        std::size_t line = 0;
        while (at < l.size() && l[at] >= '0' && l[at] <= '9' && line < 1000000) {
            line = line * 10 + static_cast<std::size_t>(l[at++] - '0');
        }
        if (line < 1 || line > lines || l.compare(at, 2, ": ") != 0 || at + 2 >= l.size()) {
            return "not FILE:LINE: what: " + std::string(l);
        }
        if (line < last) {
            return "not in the order of the lines: " + error;
        }
        last = line;
        if (++shown > 20) {
            return "more than 20 errors: " + error;
        }
    }
    return {};
}

// An empty result, or what went wrong.
inline std::string check(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PictureFile f = parse_picture_file(text, "fuzz.toml");
    const PictureFile again = parse_picture_file(text, "fuzz.toml");
    if (again.error != f.error || again.pictures != f.pictures) {
        return "two answers to the same file";
    }
    if (f.error.empty() == f.pictures.empty()) {
        return f.error.empty() ? "neither pictures nor a reason" : "pictures and a reason at once";
    }
    if (!f.error.empty()) {
        return error_fault(text, f.error);
    }
    if (f.pictures.size() > static_cast<std::size_t>(kPicturesMax)) {
        return std::to_string(f.pictures.size()) + " pictures";
    }
    for (const PictureParams& p : f.pictures) {
        const std::string fault = fault_of(p);
        if (!fault.empty()) {
            return "accepted " + fault;
        }
    }
    const PictureFile back = parse_picture_file(picture_file_text(f.pictures), "back.toml");
    if (!back.error.empty() || back.pictures != f.pictures) {
        return "the written pictures read back otherwise: " + back.error;
    }
    return {};
}

}  // namespace picture_file_check
