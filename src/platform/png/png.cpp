// Placeholder: the PNG writer is being written.
#include "platform/png/png.h"

bool PNGWRITE(std::FILE*, std::string& error) { error = "not yet"; return false; }
bool PNGSAVE(const std::string&, std::string& error) { error = "not yet"; return false; }
bool PNGSAVENEXT(const std::string&, const std::string&, std::string&, std::string& error) {
    error = "not yet";
    return false;
}
