// The slice sweep: draws the volume of one picture.
#pragma once

// Draw the volume of the current picture (GETPARAMS has run), slice by slice
// from the top, polling the keyboard after every slice.
void PICTURE();
