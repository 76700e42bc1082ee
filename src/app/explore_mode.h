// Explore mode: the view drawn anew at every key, the status strip below
// the picture, views saved to cubic3d-views.toml.
#pragma once

// Graphics are started, picture number picture (1 ... the pictures of the
// cycle) is the first view, and keys move it until Esc; returns the exit
// code.
int explore_main(int picture);
