// The program: start-up, the picture cycle, shut-down.
#pragma once

// The whole program; returns its exit code (or ends it through halt).
int cubic_main(int argc, char** argv);
