// Texts are length-counted and hold at most 255 characters; appending past
// 255 characters drops the excess. std::string carries them, and str_cat keeps
// the limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t kStrMax = 255;

// a followed by b, cut to kStrMax characters.
std::string str_cat(std::string_view a, std::string_view b);
