# Install layout and packages. What `cmake --install` lays out is what the
# packages hold: on Linux spanrel, spanrel-curves and spanrel-drop in bin/,
# their manual pages in share/man/man1 and the README with the documents and
# pictures it links to, the licence and the examples in share/doc/spanrel (a
# Debian package); on Windows one flat folder with the three programs,
# README.txt, LICENSE.txt and the examples (a ZIP). Both also hold the one-file page spanrel.html,
# which the package presets build first.
include(GNUInstallDirs)

set(SPANREL_PAGE_FILE ${PROJECT_SOURCE_DIR}/build/wasm/spanrel.html CACHE FILEPATH
    "The one-file page, as the wasm preset builds it; shipped in the packages")
option(SPANREL_PACKAGE_PAGE
       "Build the one-file page with the wasm preset as part of this build, for the packages" OFF)

# The packages promise the page: the package presets build it here (with the
# wasm preset, in its own build folder), and CPack refuses a package without
# it. A plain build installs it only when it exists.
set(spanrel_page_optional OPTIONAL)
if(SPANREL_PACKAGE_PAGE)
    set(spanrel_page_optional "")
    set(spanrel_page_missing "")
    foreach(program IN ITEMS emcc node npm)
        string(TOUPPER ${program} program_variable)
        find_program(SPANREL_PAGE_${program_variable} ${program})
        if(NOT SPANREL_PAGE_${program_variable})
            list(APPEND spanrel_page_missing ${program})
        endif()
    endforeach()
    if(spanrel_page_missing)
        string(JOIN ", " spanrel_page_missing ${spanrel_page_missing})
        message(FATAL_ERROR
            "The packages hold the page spanrel.html, built with emscripten, Node.js and npm; "
            "missing here: ${spanrel_page_missing}. On Debian or Ubuntu: "
            "bash packaging/install-deps.sh package")
    endif()
    # emscripten's JavaScript optimizer finds Debian's acorn only on NODE_PATH.
    set(spanrel_page_node_path /usr/share/nodejs)
    if(NOT "$ENV{NODE_PATH}" STREQUAL "")
        string(APPEND spanrel_page_node_path ":$ENV{NODE_PATH}")
    endif()
    add_custom_target(spanrel_page ALL
        COMMAND ${CMAKE_COMMAND} -E env "NODE_PATH=${spanrel_page_node_path}"
                ${CMAKE_COMMAND} --workflow --preset wasm
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Building the page spanrel.html (cmake --workflow --preset wasm)"
        VERBATIM)
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/check-staged-page.cmake.in
               ${PROJECT_BINARY_DIR}/packaging/check-staged-page.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/packaging/check-staged-page.cmake)

# The programs; a WebAssembly build has no drop helper.
set(spanrel_programs spanrel spanrel-curves)
if(TARGET spanrel-drop)
    list(APPEND spanrel_programs spanrel-drop)
endif()

set(spanrel_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(spanrel_generated_dir ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${spanrel_generated_dir})
file(GLOB spanrel_example_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.dat)

# Copies the text `source` to `destination` with @PROJECT_VERSION@ replaced
# by the version project() gives; nothing else in it changes (its @ signs
# included).
function(spanrel_versioned_copy source destination)
    file(READ ${source} text)
    string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" text "${text}")
    file(WRITE ${destination} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

if(WIN32)
    # Windows users open the README in Notepad and drop files on the helper:
    # plain text with CR LF line ends, everything beside the program. The
    # README is one of its own, written for the unpacked folder.
    foreach(text IN ITEMS windows/README.txt:README.txt ../LICENSE:LICENSE.txt)
        string(REPLACE ":" ";" text "${text}")
        list(GET text 0 text_source)
        list(GET text 1 text_name)
        file(READ ${spanrel_packaging_dir}/${text_source} text_content)
        # The version as project() gives it.
        string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" text_content "${text_content}")
        string(REPLACE "\r\n" "\n" text_content "${text_content}")
        string(REPLACE "\n" "\r\n" text_content "${text_content}")
        file(WRITE ${spanrel_generated_dir}/${text_name} "${text_content}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     ${spanrel_packaging_dir}/${text_source})
    endforeach()

    install(TARGETS ${spanrel_programs} RUNTIME DESTINATION .)
    install(FILES ${spanrel_generated_dir}/README.txt
                  ${spanrel_generated_dir}/LICENSE.txt
            DESTINATION .)
    install(FILES ${spanrel_example_files} DESTINATION examples)
    install(FILES ${SPANREL_PAGE_FILE} DESTINATION . ${spanrel_page_optional})

    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME windows-x64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    set(spanrel_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/spanrel)
    install(TARGETS ${spanrel_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The README with every document and picture it links to, in the same
    # folders as in the source, so that its links resolve where it is installed.
    file(GLOB spanrel_doc_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md
         ${PROJECT_SOURCE_DIR}/docs/*.png)
    file(GLOB spanrel_page_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/screenshot*.png)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CONTRIBUTING.md
            DESTINATION ${spanrel_docdir})
    install(FILES ${spanrel_doc_files} DESTINATION ${spanrel_docdir}/docs)
    install(FILES ${spanrel_page_pictures} DESTINATION ${spanrel_docdir}/web)
    install(FILES ${spanrel_example_files} DESTINATION ${spanrel_docdir}/examples)
    install(FILES ${SPANREL_PAGE_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/spanrel
            ${spanrel_page_optional})

    # Manual pages and the Debian changelog are installed gzipped, as Debian
    # wants them; -n keeps the name and time out, so the bytes are reproducible.
    # Each carries the version as project() gives it (@PROJECT_VERSION@).
    find_program(SPANREL_GZIP gzip)
    set(manual_pages spanrel.1 spanrel-curves.1 spanrel-drop.1)
    foreach(page IN LISTS manual_pages)
        spanrel_versioned_copy(${spanrel_packaging_dir}/${page} ${spanrel_generated_dir}/${page})
        if(SPANREL_GZIP)
            add_custom_command(OUTPUT ${spanrel_generated_dir}/${page}.gz
                COMMAND ${SPANREL_GZIP} -9 -n -c ${spanrel_generated_dir}/${page}
                        > ${spanrel_generated_dir}/${page}.gz
                DEPENDS ${spanrel_generated_dir}/${page} VERBATIM)
            list(APPEND spanrel_compressed ${spanrel_generated_dir}/${page}.gz)
            install(FILES ${spanrel_generated_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        else()
            install(FILES ${spanrel_generated_dir}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        endif()
    endforeach()
    spanrel_versioned_copy(${spanrel_packaging_dir}/debian/changelog ${spanrel_generated_dir}/changelog)
    if(SPANREL_GZIP)
        add_custom_command(OUTPUT ${spanrel_generated_dir}/changelog.gz
            COMMAND ${SPANREL_GZIP} -9 -n -c ${spanrel_generated_dir}/changelog
                    > ${spanrel_generated_dir}/changelog.gz
            DEPENDS ${spanrel_generated_dir}/changelog VERBATIM)
        list(APPEND spanrel_compressed ${spanrel_generated_dir}/changelog.gz)
        install(FILES ${spanrel_generated_dir}/changelog.gz DESTINATION ${spanrel_docdir})
        add_custom_target(spanrel_compressed_docs ALL DEPENDS ${spanrel_compressed})
    endif()
    install(FILES ${spanrel_packaging_dir}/debian/copyright DESTINATION ${spanrel_docdir})

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # dpkg-shlibdeps (dpkg-dev) finds the library versions the tool needs;
    # without it the package depends on the libraries by name.
    find_program(SPANREL_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(SPANREL_DPKG_SHLIBDEPS)
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    else()
        if(spanrel_static_cxx_runtime)
            set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
        else()
            set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
        endif()
    endif()
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Given two LDraw files that each hold a run of edge lines, one curve per\n"
        "file, spanrel sweeps a strip of triangles between the two curves,\n"
        "condenses flat convex triangle pairs into quads, puts a conditional line\n"
        "on every fold and writes the surface as a third LDraw file, ready for\n"
        "any LDraw viewer or editor. spanrel-curves finds the curves in a real\n"
        "part file, sub-file references and edge primitives inlined, writes them\n"
        "as line files for spanrel and makes the finished part.")
    string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
endif()

set(CPACK_PACKAGE_NAME spanrel)
set(CPACK_PACKAGE_VENDOR "The spanrel project")
set(CPACK_PACKAGE_CONTACT "The spanrel project <spanrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "span an LDraw surface between two curves drawn as edge lines")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)

