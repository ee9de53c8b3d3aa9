// The lines the hosts tell the user about files (in the terminal and the window's
// title, or on the page): what was opened or saved and where, what failed and why.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

// The line for a file event, or "" for one not worth a line. `folder` is the
// current folder, absolute.
std::string file_event_notice(const FileEvent& event, const std::string& folder);

// The title's files that could not be opened at the start, in one line; "" for none.
std::string missing_title_notice(const std::vector<std::string>& names, std::string_view searched);

// An F12 shot: saved under `path`, or not, with errno.
std::string shot_notice(const std::string& path, bool saved, int error);
