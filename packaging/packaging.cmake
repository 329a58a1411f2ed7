# Install layout and packages. What `cmake --install` lays out is what the
# packages hold: on Linux the tool and spanrel-curves in bin/, their manual
# pages in share/man/man1 and the README, the licence and the examples in
# share/doc/spanrel (a Debian package); on Windows one flat folder with
# spanrel.exe, spanrel-curves.exe, README.txt, LICENSE.txt, the examples and
# the drop helper (a ZIP). Both also hold the one-file page spanrel.html when
# the WebAssembly preset has built it (.ci/run builds it before the packages).
include(GNUInstallDirs)

set(SPANREL_PAGE_FILE ${PROJECT_SOURCE_DIR}/build/wasm/spanrel.html CACHE FILEPATH
    "The one-file page, as the wasm preset builds it; shipped in the packages when it exists")

set(spanrel_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(spanrel_generated_dir ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${spanrel_generated_dir})
file(GLOB spanrel_example_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.dat)

if(WIN32)
    # Windows users open the README in Notepad and drop files on the helper:
    # plain text with CR LF line ends, everything beside the program. The
    # README is one of its own, written for the unpacked folder.
    foreach(text IN ITEMS windows/README.txt:README.txt ../LICENSE:LICENSE.txt)
        string(REPLACE ":" ";" text "${text}")
        list(GET text 0 text_source)
        list(GET text 1 text_name)
        file(READ ${spanrel_packaging_dir}/${text_source} text_content)
        string(REPLACE "\r\n" "\n" text_content "${text_content}")
        string(REPLACE "\n" "\r\n" text_content "${text_content}")
        file(WRITE ${spanrel_generated_dir}/${text_name} "${text_content}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     ${spanrel_packaging_dir}/${text_source})
    endforeach()

    install(TARGETS spanrel spanrel-curves RUNTIME DESTINATION .)
    install(FILES ${spanrel_generated_dir}/README.txt
                  ${spanrel_generated_dir}/LICENSE.txt
                  ${spanrel_packaging_dir}/windows/spanrel-drop.cmd
            DESTINATION .)
    install(FILES ${spanrel_example_files} DESTINATION examples)
    install(FILES ${SPANREL_PAGE_FILE} DESTINATION . OPTIONAL)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME windows-x64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    set(spanrel_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/spanrel)
    install(TARGETS spanrel spanrel-curves RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(PROGRAMS ${spanrel_packaging_dir}/spanrel-drop.sh
            DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME spanrel-drop)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${spanrel_docdir})
    install(FILES ${spanrel_example_files} DESTINATION ${spanrel_docdir}/examples)
    install(FILES ${SPANREL_PAGE_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/spanrel OPTIONAL)

    # Manual pages and the Debian changelog are installed gzipped, as Debian
    # wants them; -n keeps the name and time out, so the bytes are reproducible.
    find_program(SPANREL_GZIP gzip)
    set(manual_pages spanrel.1 spanrel-curves.1 spanrel-drop.1)
    foreach(page IN LISTS manual_pages)
        if(SPANREL_GZIP)
            add_custom_command(OUTPUT ${spanrel_generated_dir}/${page}.gz
                COMMAND ${SPANREL_GZIP} -9 -n -c ${spanrel_packaging_dir}/${page}
                        > ${spanrel_generated_dir}/${page}.gz
                DEPENDS ${spanrel_packaging_dir}/${page} VERBATIM)
            list(APPEND spanrel_compressed ${spanrel_generated_dir}/${page}.gz)
            install(FILES ${spanrel_generated_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        else()
            install(FILES ${spanrel_packaging_dir}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        endif()
    endforeach()
    if(SPANREL_GZIP)
        add_custom_command(OUTPUT ${spanrel_generated_dir}/changelog.gz
            COMMAND ${SPANREL_GZIP} -9 -n -c ${spanrel_packaging_dir}/debian/changelog
                    > ${spanrel_generated_dir}/changelog.gz
            DEPENDS ${spanrel_packaging_dir}/debian/changelog VERBATIM)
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

