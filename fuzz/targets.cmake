# The fuzz targets: one for each source fuzz/<target>_fuzz.cpp, with its
# corpus in fuzz/corpus/<target>/. The sources are the list: a new target is
# its source and its corpus, and fuzz/CMakeLists.txt (the libFuzzer builds),
# tests/CMakeLists.txt (the corpus replays) and fuzz/run-bounded.sh (which
# reads the same file names) take it from there.
file(GLOB spanrel_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
set(spanrel_fuzz_targets "")
foreach(source IN LISTS spanrel_fuzz_sources)
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    list(APPEND spanrel_fuzz_targets ${name})
endforeach()
