// One run of kelmosa-cut: how it was asked for and what it has read and planned.
// Every command reads and plans through the run it is given, and a cut list's lines
// share the run of its `run` command.
#pragma once

#include <optional>
#include <string>

#include "cut/file_io.h"
#include "cut/listed_frames.h"
#include "cut/output_check.h"
#include "cut/read_picture.h"

struct CutRun {
    bool strict = false;      // --strict: a warning is an error
    bool durable = false;     // --sync: the outputs reach the disk before the run ends
    PlanLimits limits;        // --max-outputs, --max-bytes
    int transparent = -1;     // run's --transparent: the tRNS index of PNGs whose line gives none
    std::string base_folder;  // relative paths are taken from here; "" is the current folder
    Plan plan;
    OutputChecks checks;
    DecodedPictures decoded;
    std::optional<ListedFrames> listed;  // run --data: the frames its lines cut
};
