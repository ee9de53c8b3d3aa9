/*
 * Gathers frames on the run while it cuts, then plans them as one text of atlas data, provided
 * they all share a sheet.
 */
#include "cut/listed_frames.h"

#include "cut/cut_run.h"
#include "cut/failure.h"
#include "cut/file_io.h"

void list_frame(CutRun& run, const std::string& sheet, const Picture& from, AtlasFrame frame) {
    if (!run.listed) return;
    // Resolved at once, so a later change of the run's folder cannot alter which sheet this was.
    run.listed->frames.push_back({sheet, resolve_path(run, sheet), from.width, from.height, std::move(frame)});
}

// run.listed must be set before this call.
void plan_listed_data(CutRun& run, const AtlasOptions& atlas) {
    const ListedFrames& listed = *run.listed;
    AtlasData data;
    for (const ListedFrame& f : listed.frames) {
        // Compares resolved paths, so two spellings that resolve alike count as one sheet.
        if (f.resolved != listed.frames.front().resolved) {
            throw Failure("--data", "the list cuts from " + listed.frames.front().sheet + " and from " + f.sheet +
                                        "; atlas data points into one sheet (pack them into one atlas instead)");
        }
        data.frames.push_back(f.frame);
    }
    // With no frames, the sheet's fields keep their defaults and the text is still planned.
    if (!listed.frames.empty()) {
        const ListedFrame& first = listed.frames.front();
        data.source = first.sheet;
        data.image = image_from(resolve_path(run, atlas.data), first.resolved);
        data.width = first.sheet_w;
        data.height = first.sheet_h;
    }
    // line_starts indexes the frames, so data.frames must keep their listed order.
    data.tags = tags_in(atlas.tags, listed.line_starts, static_cast<int>(data.frames.size()));
    data.pivot = atlas.pivot;
    data.duration = atlas.duration;
    plan_text(run, atlas.data, atlas_text(data, data_format_named(atlas.format)));
}
