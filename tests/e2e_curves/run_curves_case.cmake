# Runs one end-to-end case of spanrel-curves: row CASE of the table CASES.
#
# A row reads: <case> <exit code> <command> [&& <command>...], the words
# split like a shell command line (quotes keep spaces), a trailing " # ..."
# being a comment. A command is one of
#   curves <arguments...> [> <file>]    spanrel-curves
#   spanrel <arguments...> [> <file>]   spanrel
#   same-surface <file> <file>          two surface files agree below
#                                       spanrel's four-line header
# A program's name may follow LDRAWDIR=<folder>, the library it runs with;
# otherwise it runs without LDRAWDIR, whatever the test's environment holds.
# and runs in the case's working folder with standard input from an empty
# file (or from the file named by "< <file>"). A command with "> <file>"
# writes its standard output into that file; the others' standard output
# makes up the transcript. Every command but the last must succeed; the
# last one's exit code is compared with the row's. The case's folder
# tests/e2e_curves/<case>/ holds:
#   stdout.expected     the whole transcript, byte for byte
#   stderr.expected     what standard error of all commands must hold
#                       (otherwise it must be empty)
#   <name>.expected     the bytes file <name> must hold after the run
#   anything else       copied into the working folder before the run
# Subfolders of the case folder are copied with their files.
#
# Optional: RUNNER, a program the tools run under (wine for a Windows build),
# and NORMALISE_CRLF=ON, which reads the CR LF line ends of spanrel's console
# as LF (spanrel-curves writes its bytes as they are on every system); under
# a RUNNER the system's reason at the end of a line of standard error is not
# compared.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../e2e/case_support.cmake)
read_case_row()

set(case_dir ${E2E_DIR}/${CASE})
set(work ${WORK_ROOT}/${CASE})
set(run_dir ${work}/run)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${run_dir})
file(GLOB case_entries LIST_DIRECTORIES true ${case_dir}/*)
foreach(path IN LISTS case_entries)
    get_filename_component(name ${path} NAME)
    if(IS_DIRECTORY ${path})
        file(COPY ${path} DESTINATION ${run_dir})
    elseif(NOT name MATCHES "\\.expected$")
        file(COPY_FILE ${path} ${run_dir}/${name})
    endif()
endforeach()
file(WRITE ${work}/empty "")
file(WRITE ${work}/stdout "")
file(WRITE ${work}/stderr "")

set(failures "")
# The commands, one after the other.
list(APPEND words "&&")
set(command_words "")
set(step 0)
set(last_exit "")
foreach(word IN LISTS words)
    if(NOT word STREQUAL "&&")
        list(APPEND command_words "${word}")
        continue()
    endif()
    math(EXPR step "${step} + 1")
    if(NOT last_exit STREQUAL "" AND NOT last_exit STREQUAL "0")
        string(APPEND failures "command ${step} not run: the one before it exited with ${last_exit}\n")
        break()
    endif()
    list(POP_FRONT command_words program)
    set(environment --unset=LDRAWDIR)
    if(program MATCHES "^LDRAWDIR=")
        set(environment "${program}")
        list(POP_FRONT command_words program)
    endif()
    set(output_file "")
    set(input_file ${work}/empty)
    list(FIND command_words ">" redirect)
    if(redirect GREATER -1)
        math(EXPR target_at "${redirect} + 1")
        list(GET command_words ${target_at} output_file)
        list(REMOVE_AT command_words ${target_at} ${redirect})
        set(output_file ${run_dir}/${output_file})
    endif()
    list(FIND command_words "<" redirect)
    if(redirect GREATER -1)
        math(EXPR source_at "${redirect} + 1")
        list(GET command_words ${source_at} input_file)
        list(REMOVE_AT command_words ${source_at} ${redirect})
        set(input_file ${run_dir}/${input_file})
    endif()
    if(program STREQUAL "same-surface")
        list(GET command_words 0 first)
        list(GET command_words 1 second)
        foreach(surface IN ITEMS ${first} ${second})
            file(STRINGS ${run_dir}/${surface} lines_${surface})
            list(LENGTH lines_${surface} line_count)
            if(line_count LESS 5)
                string(APPEND failures "${surface}: not a surface file\n")
                set(lines_${surface} "")
            else()
                list(SUBLIST lines_${surface} 4 -1 lines_${surface})
            endif()
        endforeach()
        if(NOT "${lines_${first}}" STREQUAL "${lines_${second}}" OR "${lines_${first}}" STREQUAL "")
            string(APPEND failures "surfaces ${first} and ${second} differ below their headers\n")
        endif()
        set(last_exit 0)
    else()
        if(program STREQUAL "curves")
            set(tool ${RUNNER} ${SPANREL_CURVES})
        elseif(program STREQUAL "spanrel")
            set(tool ${RUNNER} ${SPANREL})
        else()
            message(FATAL_ERROR "case ${CASE}: unknown program ${program}")
        endif()
        if(output_file STREQUAL "")
            set(output_file ${work}/step_stdout)
        endif()
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env ${environment} ${tool} ${command_words}
            WORKING_DIRECTORY ${run_dir}
            INPUT_FILE ${input_file}
            OUTPUT_FILE ${output_file}
            ERROR_FILE ${work}/step_stderr
            RESULT_VARIABLE last_exit)
        if(NORMALISE_CRLF AND program STREQUAL "spanrel")
            file(READ ${output_file} step_text)
            string(REPLACE "\r\n" "\n" step_text "${step_text}")
            file(WRITE ${output_file} "${step_text}")
        endif()
        if(output_file STREQUAL ${work}/step_stdout)
            file(READ ${work}/step_stdout step_text)
            file(APPEND ${work}/stdout "${step_text}")
        endif()
        file(READ ${work}/step_stderr step_text)
        file(APPEND ${work}/stderr "${step_text}")
    endif()
    set(command_words "")
endforeach()
if(NOT last_exit STREQUAL expected_exit)
    string(APPEND failures "exit code ${last_exit}, expected ${expected_exit}\n")
endif()

if(NOT EXISTS ${case_dir}/stderr.expected)
    file(WRITE ${work}/expected_stderr "")
else()
    file(COPY_FILE ${case_dir}/stderr.expected ${work}/expected_stderr)
endif()
if(RUNNER)
    # Another system words its reasons its own way: a line of standard error
    # is compared up to its last ": ".
    foreach(stderr_file IN ITEMS ${work}/stderr ${work}/expected_stderr)
        file(READ ${stderr_file} stderr_text)
        string(REGEX REPLACE "(spanrel[-a-z]*: [^\n]*): [^:\n]*(\n|$)" "\\1: <reason>\\2"
               stderr_text "${stderr_text}")
        file(WRITE ${stderr_file} "${stderr_text}")
    endforeach()
endif()
compare_bytes("standard error" ${work}/expected_stderr ${work}/stderr)
compare_bytes("transcript" ${case_dir}/stdout.expected ${work}/stdout)
file(GLOB expected_files LIST_DIRECTORIES false ${case_dir}/*.expected)
foreach(path IN LISTS expected_files)
    get_filename_component(name ${path} NAME)
    if(name STREQUAL "stdout.expected" OR name STREQUAL "stderr.expected")
        continue()
    endif()
    string(REGEX REPLACE "\\.expected$" "" target "${name}")
    compare_bytes("file ${target}" ${path} ${run_dir}/${target})
endforeach()

if(NOT failures STREQUAL "")
    message(FATAL_ERROR "case ${CASE}: ${words}\n${failures}")
endif()
