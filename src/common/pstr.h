// Texts are length-counted and hold at most 255 characters; appending past
// 255 characters drops the excess. std::string carries them, and STRCAT keeps
// the limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t STRMAX = 255;

// a followed by b, cut to STRMAX characters.
std::string STRCAT(std::string_view a, std::string_view b);
