// What the environment says of the data folders, read alike on every system.
#pragma once

#include "platform/files/data_folders.h"

// $KELMOSA_DATA_FOLDERS, $KELMOSA_DATA, $XDG_DATA_HOME, $XDG_DATA_DIRS and $HOME as
// this process has them, the other sources left as they start.
DataFolderSources environment_data_folder_sources();
