/*
 * Runs pngcheck through the shell and returns its output and errors together as one text.
 */
#include "support/png_check.h"

#include <sys/wait.h>

#include <cstdio>

std::string pngcheck_problems(const std::string& path) {
    std::FILE* check = popen(("pngcheck -q '" + path + "' 2>&1").c_str(), "r");
    if (check == nullptr) return "pngcheck could not be started";
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, check) != nullptr) said += buffer;
    const int status = pclose(check);
    // The shell exits with 127 when it cannot find the command, which would otherwise pass for a
    // fault in the picture.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "pngcheck is not installed (tools/install-deps.sh)";
    if (status != 0 && said.empty()) said = "pngcheck failed";
    return status == 0 ? std::string() : said;
}
