// The lines that --version of both programs prints after the name and the
// version: who holds the copyright and under which licence (LICENSE).
#pragma once

#include <string_view>

inline constexpr std::string_view kLicence[] = {
    "Copyright 2026 cubic3d developers",
    "MIT licence: you may use, copy, change and pass on cubic3d freely, as long",
    "as the copyright and licence notice go with it; it comes without warranty.",
};
