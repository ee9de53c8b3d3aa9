# The browser build, made by tools/web.sh with emcmake into build-web/: the page
# (kelmosa.html, kelmosa.js, kelmosa.wasm) and, for the parity test, the headless
# host as a Node program (kelmosa-node.js).

# Programs that run under Node, on the real files of the folder they start in.
set(KELMOSA_NODE_LINK_OPTIONS
  -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1)

target_sources(kelmosa_files PRIVATE platform/web/getrandom.cpp platform/web/no_attributes.cpp)

include(${CMAKE_SOURCE_DIR}/assets/assets.cmake)
target_link_options(make_title_art PRIVATE ${KELMOSA_NODE_LINK_OPTIONS})

add_executable(kelmosa_node platform/entry/host_main.cpp platform/entry/process_start_linux.cpp
  platform/entry/no_window_host.cpp)
target_link_libraries(kelmosa_node PRIVATE kelmosa_entry kelmosa_run kelmosa_machine kelmosa_program_entry
  kelmosa_program_code kelmosa_files)
target_link_options(kelmosa_node PRIVATE ${KELMOSA_NODE_LINK_OPTIONS}
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/platform/web/node_environment.js")
set_property(TARGET kelmosa_node APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/node_environment.js)
set_target_properties(kelmosa_node PROPERTIES OUTPUT_NAME kelmosa-node)
target_compile_definitions(kelmosa_node PRIVATE KELMOSA_VERSION="${PROJECT_VERSION}")

# The page: kelmosa.html, with kelmosa.js and kelmosa.wasm beside it in page/. The
# title art and the samples are built into the module, as the folder's first files.
add_executable(kelmosa_web platform/web/web_main.cpp platform/web/web_host.cpp platform/web/web_keys.cpp
  platform/web/web_page.cpp)
kelmosa_headers(kelmosa_web PRIVATE platform/web)
target_link_libraries(kelmosa_web PRIVATE kelmosa_run kelmosa_program_entry kelmosa_program_code kelmosa_host_support
  kelmosa_machine kelmosa_screen)
add_dependencies(kelmosa_web kelmosa_title_art)
target_link_options(kelmosa_web PRIVATE
  -sENVIRONMENT=web -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--embed-file ${KELMOSA_RUN_DIR}@/kelmosa")
set_target_properties(kelmosa_web PROPERTIES
  OUTPUT_NAME kelmosa
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page
  LINK_DEPENDS "${KELMOSA_ART_OUTPUTS}")
configure_file(${CMAKE_SOURCE_DIR}/platform/web/kelmosa.html ${CMAKE_BINARY_DIR}/page/kelmosa.html COPYONLY)
# The folder's own address opens the page.
configure_file(${CMAKE_SOURCE_DIR}/platform/web/index.html ${CMAKE_BINARY_DIR}/page/index.html COPYONLY)
