#include "platform/panel.h"

#include <utility>

#include "platform/shown.h"

namespace {

struct Panel {
    bool open = false;
    PanelImage image;
    std::uint64_t version = 0;
};

Panel panel;

}  // namespace

Rgb panel_colour(int index) {
    if (index == kPanelMinusA) {
        return {63, 63, 0};
    }
    if (index == kPanelPlusA) {
        return {0, 63, 63};
    }
    return screen_colour(index);
}

void panel_open(bool on) {
    if (on != panel.open) {
        panel.open = on;
        panel.image = PanelImage();
        ++panel.version;
    }
}

bool panel_is_open() {
    return panel.open;
}

int panel_side() {
    const int w = screen_width();
    const int h = screen_height();
    if (!panel.open || w <= 0 || h <= 0) {
        return 0;
    }
    int sw = 0;
    int sh = 0;
    shown_size(w, h, screen_nonsquare(), sw, sh);
    return sh;
}

void panel_show(PanelImage image) {
    panel.image = std::move(image);
    ++panel.version;
}

const PanelImage& panel_image() {
    return panel.image;
}

std::uint64_t panel_version() {
    return panel.version;
}

void panel_reset() {
    panel.open = false;
    panel.image = PanelImage();
    ++panel.version;
}
