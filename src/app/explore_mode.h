// Explore mode: the view drawn anew at every key, the status strip below
// the picture, views saved to cubic3d-views.toml.
#pragma once

#include <optional>

#include "app/drawing_settings.h"
#include "common/state.h"

// A view to start from, with the number its caption shows.
struct ExploreView {
    PictureParams view;
    int picture = 1;
};

// Graphics are started, picture number picture (1 ... the pictures of the
// cycle), or else view, is the first view, and keys move it until Esc, each
// view drawn with the memories that settings ask for; returns the exit
// code.
int explore_main(const DrawingSettings& settings, int picture,
                 const std::optional<ExploreView>& view = std::nullopt);
// E in the picture cycle: explore mode on the open screen from picture
// number picture, until Esc, which returns to the cycle (the screen is then
// the caller's to draw again).
void explore_from_cycle(const DrawingSettings& settings, int picture);
