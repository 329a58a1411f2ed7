# Runs one end-to-end case: row CASE of the table CASES.
#
# A row of a table reads: <case> <exit code> <arguments...>, the arguments
# split like a shell command line (quotes keep spaces). A row may end in a
# comment, " # ...", which is not part of the arguments; marks such as
# "not-windows: <reason>" or "not-web: <reason>" stand there. The case's folder
# e2e/<case>/ holds its files:
#   stdout.expected     the whole console transcript, byte for byte
#   <name>.expected     the bytes file <name> must hold after the run
#   <name>.absent       file <name> must not exist after the run
#   links               lines "symbolic|hard <original> <link>" made before the run
#   anything else       copied into the working folder before the run
# Files of e2e/common/ are copied first. The tool runs in the working folder
# with standard input from an empty file.
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${CASES} rows)
set(row_found "")
foreach(row IN LISTS rows)
    if(row MATCHES "^${CASE}[ \t]")
        set(row_found "${row}")
        break()
    endif()
endforeach()
if(row_found STREQUAL "")
    message(FATAL_ERROR "no row for case ${CASE} in ${CASES}")
endif()
string(REGEX REPLACE "[ \t]+#.*$" "" row_found "${row_found}")
separate_arguments(words UNIX_COMMAND "${row_found}")
list(POP_FRONT words case_name expected_exit)
# Optional: RUNNER, a program the tool runs under (wine for a Windows build),
# and NORMALISE_CRLF=ON, which reads the console's CR LF line ends as LF
# before the transcript is compared; files are always compared as they are.
if(RUNNER)
    set(SPANREL ${RUNNER} ${SPANREL})
endif()

set(case_dir ${E2E_DIR}/${CASE})
set(work ${WORK_ROOT}/${CASE})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/run)
set(run_dir ${work}/run)

# A file of the case's own replaces the common one of that name.
file(GLOB common_files LIST_DIRECTORIES false ${E2E_DIR}/common/*)
file(GLOB case_files LIST_DIRECTORIES false ${case_dir}/*)
foreach(path IN LISTS common_files case_files)
    get_filename_component(name ${path} NAME)
    if(NOT name MATCHES "\\.(expected|absent)$" AND NOT name STREQUAL "links")
        file(COPY_FILE ${path} ${run_dir}/${name})
    endif()
endforeach()
if(EXISTS ${case_dir}/links)
    file(STRINGS ${case_dir}/links link_rows)
    foreach(link_row IN LISTS link_rows)
        separate_arguments(link_words UNIX_COMMAND "${link_row}")
        list(GET link_words 0 link_kind)
        list(GET link_words 1 link_original)
        list(GET link_words 2 link_name)
        if(link_kind STREQUAL "symbolic")
            file(CREATE_LINK ${link_original} ${run_dir}/${link_name} SYMBOLIC)
        else()
            file(CREATE_LINK ${run_dir}/${link_original} ${run_dir}/${link_name})
        endif()
    endforeach()
endif()

file(WRITE ${work}/stdin "")
execute_process(
    COMMAND ${SPANREL} ${words}
    WORKING_DIRECTORY ${run_dir}
    INPUT_FILE ${work}/stdin
    OUTPUT_FILE ${work}/stdout
    ERROR_FILE ${work}/stderr
    RESULT_VARIABLE exit_code)

set(failures "")
if(NOT exit_code STREQUAL expected_exit)
    string(APPEND failures "exit code ${exit_code}, expected ${expected_exit}\n")
endif()
file(READ ${work}/stderr stderr_text)
if(NOT stderr_text STREQUAL "")
    string(APPEND failures "standard error is not empty:\n${stderr_text}\n")
endif()

# Compares `actual` with `expected` byte for byte; on a difference shows both,
# with carriage returns made visible.
function(compare_bytes label expected actual)
    if(NOT EXISTS ${actual})
        set(failures "${failures}${label}: missing\n" PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${actual}
                    RESULT_VARIABLE differ OUTPUT_QUIET ERROR_QUIET)
    if(differ)
        file(READ ${expected} expected_text)
        file(READ ${actual} actual_text)
        string(REPLACE "\r" "<CR>" expected_text "${expected_text}")
        string(REPLACE "\r" "<CR>" actual_text "${actual_text}")
        set(failures "${failures}${label} differs.\n--- expected:\n${expected_text}\n--- actual:\n${actual_text}\n---\n"
            PARENT_SCOPE)
    endif()
endfunction()

if(NORMALISE_CRLF)
    file(READ ${work}/stdout console_text)
    string(REPLACE "\r\n" "\n" console_text "${console_text}")
    file(WRITE ${work}/stdout "${console_text}")
endif()
compare_bytes("console transcript" ${case_dir}/stdout.expected ${work}/stdout)
file(GLOB expected_files LIST_DIRECTORIES false ${case_dir}/*.expected)
foreach(path IN LISTS expected_files)
    get_filename_component(name ${path} NAME)
    if(name STREQUAL "stdout.expected")
        continue()
    endif()
    string(REGEX REPLACE "\\.expected$" "" target "${name}")
    compare_bytes("file ${target}" ${path} ${run_dir}/${target})
endforeach()
file(GLOB absent_files LIST_DIRECTORIES false ${case_dir}/*.absent)
foreach(path IN LISTS absent_files)
    get_filename_component(name ${path} NAME)
    string(REGEX REPLACE "\\.absent$" "" target "${name}")
    if(EXISTS ${run_dir}/${target})
        string(APPEND failures "file ${target} exists, expected none\n")
    endif()
endforeach()

if(NOT failures STREQUAL "")
    message(FATAL_ERROR "case ${CASE}, arguments: ${words}\n${failures}")
endif()
