// Program-wide state, grouped by lifetime.
//
//   once_state     what start-up sets once: the screen layout, the snapshot
//                  block and the pictures of a picture file.
//   picture_state  what each picture sets: its parameters, fixed-point frame
//                  and the current coverage map.
//   sweep_state    what the slice sweep carries from sample to sample (and,
//                  for the values that are never plotted stale, from row to
//                  row and picture to picture).
//   run_state      what lives for the whole run: picture number, last key,
//                  demo switch, stopwatch.
//
// Pure computations take their inputs as arguments; these structs are read
// at the top of each procedure and written back by the procedure that owns
// the field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ahide.h"
#include "common/orbit_rule.h"
#include "common/units.h"

// Screen layout, computed once from the resolution.
struct Layout {
    std::int16_t PLEN = 0;  // samples along each cube edge, at most PMAX
    std::int16_t VX0 = 0;   // screen pixel of view position (0, 0)
    std::int16_t VY0 = 0;

    bool operator==(const Layout&) const = default;
};

// The four parameters of the cubic's a and b: Re a, Im a, Re b, Im b.
enum class Param : std::uint8_t { ReA, ImA, ReB, ImB };

// Which parameter lies along each axis of the cube: x (the sample index
// PX), y (PY) and z (PZ, the slices). Three distinct ones; the fourth is
// fixed for the whole cube. Re a, Im a and Re b by default, with Im b
// fixed: the seven pictures.
struct PictureAxes {
    Param x = Param::ReA, y = Param::ImA, z = Param::ReB;

    bool operator==(const PictureAxes&) const = default;
};

// The fixed parameter of axes: the one that lies along none of them.
constexpr Param fixed_param(const PictureAxes& a) {
    for (const Param p : {Param::ReA, Param::ImA, Param::ReB, Param::ImB}) {
        if (p != a.x && p != a.y && p != a.z) {
            return p;
        }
    }
    return Param::ImB;
}

// Picture parameters: filled from the preset table or a picture file. The
// members run in the order of the preset table's columns. The reals are
// held exactly, as units of the picture's width: a start value or the edge
// r of a 16-bit picture is [r x 4096], as the fixed-point frame takes it.
struct PictureParams {
    Units XBEG_R;  // Re a at PX = 0
    std::int16_t XDIR = 1;
    Units YBEG_R;  // Im a at PY = 0
    std::int16_t YDIR = 1;
    Units ZBEG_R;  // Re b at PZ = 0
    std::int16_t ZDIR = 1;
    Units TBEG_R;  // Im b
    Units LEN_R;   // edge of the cube
    std::int32_t ITERMAX = 0, ITERMIN = 0;
    bool FILLED = false;
    std::int16_t COLSTEP = 1;
    std::string SLICES;  // "*" draws a slice, "-" skips it (normal form)
    // The two rules that pictures 3 and 7 are drawn by: Im b is twice Re b
    // in every drawn slice, and where the orbit starts (b in picture 7).
    bool im_b_twice_re_b = false;
    OrbitRule orbit = OrbitRule::MinusA;
    // The width of the picture's arithmetic: 16, 32 or 64 bits
    // (common/width.h).
    std::int16_t precision = 16;
    // The parameters along x, y and z, and the direction of Im b where it
    // lies along one (XDIR, YDIR and ZDIR are those of Re a, Im a and Re b
    // wherever they lie); the fixed parameter stays at its start value.
    PictureAxes axes{};
    std::int16_t im_b_dir = 1;

    bool operator==(const PictureParams&) const = default;
};

struct OnceState {
    Layout layout;
    AHIDETYP* AHIDOLDPTR = nullptr;  // the snapshot block, taken by PROGINIT, returned by PROGEXIT
    int threads = 0;  // drawing threads of the program's drawing contexts; 0 means all cores
    // The pictures of a picture file, in its order; empty: the seven
    // built-in presets.
    std::vector<PictureParams> pictures;
};

// Fixed-point frame derived from the parameters and PLEN, in units of the
// picture's width.
struct FixedFrame {
    std::int64_t XBEG = 0, YBEG = 0, ZBEG = 0, TBEG = 0, LEN = 0;
    // The signed steps of Re a, Im a and Re b along their axes
    // (each used only where it lies on one), and of Im b where it lies on
    // one, else 0.
    std::int64_t XSTEP = 0, YSTEP = 0, ZSTEP = 0;
    std::int64_t im_b_step = 0;

    bool operator==(const FixedFrame&) const = default;
};

struct PictureState {
    PictureParams params;
    FixedFrame frame;
    AHIDETYP AHIDE;  // current coverage
};

// Carried by the sweep from sample to sample.
struct SweepState {
    std::uint8_t DOTSEQ = 0;  // plotted-sample shift register of the row, bit 7 = current sample
    std::uint8_t HIDSEQ = 0;  // hidden-sample shift register of the row
    std::int16_t COLNEW = 0;  // base colour of the current sample
    std::int16_t COLOLD = 0;  // colour of the previous sample
    std::int16_t VXOLD = 0, VYOLD = 0;
    bool PLANE1 = false;  // the slice directly above was skipped
};

struct RunState {
    std::int16_t PICNUM = 0;    // picture to draw; GETPARAMS maps values outside 1 ... count to 1
    std::uint8_t CH = 0;        // the last key
    bool DEMOON = false;        // demo mode
    std::int32_t TIMSTART = 0;  // stopwatch, hundredths of a second
};

extern OnceState once_state;
extern PictureState picture_state;
extern SweepState sweep_state;
extern RunState run_state;
