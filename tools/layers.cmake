# The layers, as tools/check-layers.sh checks them: for each library, a header its
# own code reaches and the headers of other layers it must not reach. Each pair
# becomes a target of one file that includes the header with the library's include
# path (built only by the check), listed in layer_probes.txt.
set(KELMOSA_LAYER_RULES
  "kelmosa_formats|formats/pcx.h|formats/png/zlib_stream.h platform/services.h platform/machine.h gfx/frame.h platform/files/file_open.h cut/picture.h"
  "kelmosa_pictures|formats/pictures/picture_read.h|formats/pcx.h platform/screen_size.h platform/services.h platform/machine.h cut/picture.h"
  "kelmosa_png|formats/png/zlib_stream.h|formats/pcx.h platform/screen_size.h platform/services.h cut/picture.h"
  "kelmosa_program|platform/services.h|platform/machine.h platform/machine/machine_internal.h platform/files/file_open.h platform/headless/script.h platform/host_support/png_shot.h platform/entry/options.h cut/picture.h"
  "kelmosa_files|platform/files/file_open.h|platform/machine.h platform/services.h formats/pcx.h"
  "kelmosa_picture_pcx|platform/files/picture_as_pcx.h|platform/machine.h platform/services.h platform/host.h app/cursor.h cut/picture.h"
  "kelmosa_machine|platform/machine/machine_internal.h|app/cursor.h gfx/frame.h formats/pcx.h formats/pictures/picture_read.h formats/pcx_writer.h platform/headless/script.h platform/window/window_keys.h platform/host_support/key_tracker.h platform/entry/options.h"
  "kelmosa_host_support|platform/host_support/key_tracker.h|platform/machine/machine_internal.h platform/services.h app/cursor.h platform/window/window_keys.h"
  "kelmosa_headless|platform/headless/script.h|platform/machine/machine_internal.h platform/services.h app/cursor.h platform/window/window_keys.h platform/entry/options.h"
  "kelmosa_window|platform/window/window_keys.h|platform/machine/machine_internal.h platform/services.h app/cursor.h platform/headless/script.h platform/entry/options.h"
  "kelmosa_run|platform/entry/run_on_host.h|app/lifecycle.h platform/services.h platform/headless/script.h platform/machine/machine_internal.h"
  "kelmosa_entry|platform/entry/options.h|app/lifecycle.h app/cursor.h platform/machine/machine_internal.h platform/window/window_keys.h"
  "kelmosa|platform/program_entry.h|app/lifecycle.h platform/services.h platform/machine/machine_internal.h"
  "kelmosa_cut_core|cut/picture.h|platform/machine.h platform/services.h platform/machine/pc_keyboard.h app/cursor.h gfx/frame.h")

set(probe_dir ${CMAKE_BINARY_DIR}/layer_probes)
file(REMOVE_RECURSE ${probe_dir})
set(manifest "")
foreach(rule ${KELMOSA_LAYER_RULES})
  string(REPLACE "|" ";" fields "${rule}")
  list(GET fields 0 library)
  list(GET fields 1 reached)
  list(GET fields 2 forbidden)
  string(REPLACE " " ";" forbidden "${forbidden}")
  set(n 0)
  foreach(header ${reached} ${forbidden})
    set(probe layer_probe_${library}_${n})
    set(source ${probe_dir}/${probe}.cpp)
    file(WRITE ${source} "#include \"${header}\"\n")
    add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${source})
    target_include_directories(${probe} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${probe} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    if(header STREQUAL reached)
      string(APPEND manifest "${probe}|reaches|${library}|${header}\n")
    else()
      string(APPEND manifest "${probe}|never|${library}|${header}\n")
    endif()
    math(EXPR n "${n} + 1")
  endforeach()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/layer_probes.txt "${manifest}")
