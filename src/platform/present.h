// When the back end shows the framebuffer. By default it shows it as it
// changes, whenever the program polls, waits or pauses: the picture cycle's
// drawing grows on the screen. A caller that draws a new view whole holds
// presentation, draws, and lets go: the view then appears at once, never
// half drawn.
#pragma once

// While held, polls, waits and pauses leave the picture on the screen as it
// is; letting go shows the framebuffer at once.
void screen_hold(bool held);
bool screen_held();
// Show the framebuffer now, also while held.
void screen_show();
