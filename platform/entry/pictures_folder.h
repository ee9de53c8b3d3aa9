// The user's pictures folder, where the desktop entry starts KELMOSA: the
// desktop's XDG_PICTURES_DIR, or the home folder when there is none.
#pragma once

#include <string>

// From the text of user-dirs.dirs (empty if it cannot be read), $XDG_PICTURES_DIR
// and $HOME. The result need not exist; the caller falls back to `home`.
std::string pictures_folder(const std::string& user_dirs, const char* environment_value, const char* home);

// The same for this process: its environment and its user-dirs.dirs. A pictures
// folder that does not exist gives the home folder, and no home gives "".
std::string process_pictures_folder();
