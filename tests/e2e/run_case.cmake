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
#   stderr.expected     what standard error must hold (otherwise it must be empty);
#                       run under a RUNNER, the reason of a line
#                       "spanrel: NAME: REASON" is not compared
#   setup               lines that change how the tool runs (POSIX systems only):
#     mode <name> <octal>         chmod before the run
#     umask <octal>               the tool runs with this umask
#     unprivileged                the tool runs as user nobody when the tests run
#                                 as root (as themselves otherwise); where nobody
#                                 cannot reach the build tree, a copy of the tool
#                                 runs in a folder of the temporary folder
#     console full|closed         standard output is /dev/full, or closed
#     fifo <name>                 a named pipe <name>, read while the tool runs
#                                 into <name>.received
#     tmpfs <size>                the working folder is a tmpfs of that size
#     expect-mode <name> <octal>  the permission bits of <name> after the run
#     expect-link <link> <target> <link> is still a symbolic link to <target>
#   anything else       copied into the working folder before the run
# Files of e2e/common/ are copied first. The tool runs in the working folder
# with standard input from an empty file. After every run the folder must hold
# no temporary file of the tool (spanrel-*.tmp). A case whose setup cannot be
# made here prints "e2e case skipped: <reason>" and is reported as skipped.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/case_support.cmake)
read_case_row()
# Optional: RUNNER, a program the tool runs under (wine for a Windows build),
# and NORMALISE_CRLF=ON, which reads the console's CR LF line ends as LF
# before the transcript is compared; files are always compared as they are.
if(RUNNER)
    set(SPANREL ${RUNNER} ${SPANREL})
endif()

set(case_dir ${E2E_DIR}/${CASE})
set(work ${WORK_ROOT}/${CASE})
set(run_dir ${work}/run)

# The case's setup lines, read before anything is made.
set(setup_rows "")
if(EXISTS ${case_dir}/setup)
    file(STRINGS ${case_dir}/setup setup_rows)
endif()
set(wrapper_lines "")
set(tool_prefix "")
set(tmpfs_size "")
set(chmod_rows "")
set(fifo_names "")
set(expect_rows "")
set(console_line "")
set(unprivileged OFF)
set(scratch_dir "")
foreach(setup_row IN LISTS setup_rows)
    separate_arguments(setup_words UNIX_COMMAND "${setup_row}")
    list(POP_FRONT setup_words setup_kind)
    if(setup_kind STREQUAL "mode")
        string(JOIN "|" chmod_row ${setup_words})
        list(APPEND chmod_rows "${chmod_row}")
    elseif(setup_kind STREQUAL "umask")
        string(APPEND wrapper_lines "umask ${setup_words}\n")
    elseif(setup_kind STREQUAL "unprivileged")
        set(unprivileged ON)
    elseif(setup_kind STREQUAL "console")
        if(setup_words STREQUAL "full")
            set(console_line "exec >/dev/full\n")
        else()
            set(console_line "exec >&-\n")
        endif()
    elseif(setup_kind STREQUAL "fifo")
        list(APPEND fifo_names ${setup_words})
    elseif(setup_kind STREQUAL "tmpfs")
        set(tmpfs_size ${setup_words})
    elseif(setup_kind MATCHES "^expect-(mode|link)$")
        string(JOIN "|" expect_row ${setup_kind} ${setup_words})
        list(APPEND expect_rows "${expect_row}")
    else()
        message(FATAL_ERROR "case ${CASE}: unknown setup line: ${setup_row}")
    endif()
endforeach()

if(NOT tmpfs_size STREQUAL "")
    execute_process(COMMAND umount ${run_dir} OUTPUT_QUIET ERROR_QUIET)
endif()
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${run_dir})
if(NOT tmpfs_size STREQUAL "")
    execute_process(COMMAND mount -t tmpfs -o size=${tmpfs_size} tmpfs ${run_dir}
                    RESULT_VARIABLE mounted OUTPUT_QUIET ERROR_QUIET)
    if(NOT mounted STREQUAL "0")
        message("e2e case skipped: no tmpfs can be mounted here (needs root)")
        return()
    endif()
endif()
if(unprivileged)
    execute_process(COMMAND id -u OUTPUT_VARIABLE user_id OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(user_id STREQUAL "0")
        # Root reads and writes anything: the tool runs as nobody, in a
        # folder nobody may write.
        set(tool_prefix "setpriv --reuid=nobody --regid=nogroup --clear-groups ")
        execute_process(COMMAND chmod 0777 ${run_dir})
        execute_process(COMMAND setpriv --reuid=nobody --regid=nogroup --clear-groups
                                test -w ${run_dir} -a -x ${SPANREL}
                        RESULT_VARIABLE switched OUTPUT_QUIET ERROR_QUIET)
        if(NOT switched STREQUAL "0")
            # A folder above the build tree is closed to other users (a
            # checkout in a home folder of mode 0700): the run goes into a
            # fresh folder of the system's temporary folder, which nobody may
            # enter, with a copy of the tool, and is removed after the
            # comparison.
            execute_process(COMMAND mktemp -d -t spanrel-e2e-XXXXXX
                            OUTPUT_VARIABLE scratch_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                            RESULT_VARIABLE made ERROR_QUIET)
            if(made STREQUAL "0")
                execute_process(COMMAND chmod 0711 ${scratch_dir})
                file(COPY_FILE ${SPANREL} ${scratch_dir}/spanrel)
                execute_process(COMMAND chmod 0755 ${scratch_dir}/spanrel)
                set(SPANREL ${scratch_dir}/spanrel)
                set(run_dir ${scratch_dir}/run)
                file(MAKE_DIRECTORY ${run_dir})
                execute_process(COMMAND chmod 0777 ${run_dir})
                execute_process(COMMAND setpriv --reuid=nobody --regid=nogroup --clear-groups
                                        test -w ${run_dir} -a -x ${SPANREL}
                                RESULT_VARIABLE switched OUTPUT_QUIET ERROR_QUIET)
            endif()
        endif()
        if(NOT switched STREQUAL "0")
            if(NOT scratch_dir STREQUAL "")
                file(REMOVE_RECURSE ${scratch_dir})
            endif()
            message("e2e case skipped: cannot run as user nobody in ${run_dir}")
            return()
        endif()
    endif()
endif()

# A file of the case's own replaces the common one of that name.
file(GLOB common_files LIST_DIRECTORIES false ${E2E_DIR}/common/*)
file(GLOB case_files LIST_DIRECTORIES false ${case_dir}/*)
foreach(path IN LISTS common_files case_files)
    get_filename_component(name ${path} NAME)
    if(NOT name MATCHES "\\.(expected|absent)$" AND NOT name MATCHES "^(links|setup)$")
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

foreach(chmod_row IN LISTS chmod_rows)
    string(REPLACE "|" ";" chmod_row "${chmod_row}")
    list(GET chmod_row 0 chmod_name)
    list(GET chmod_row 1 chmod_mode)
    execute_process(COMMAND chmod ${chmod_mode} ${run_dir}/${chmod_name})
endforeach()
set(command ${SPANREL} ${words})
if(NOT setup_rows STREQUAL "")
    # The tool runs through a small shell script that makes the setup.
    foreach(fifo_name IN LISTS fifo_names)
        execute_process(COMMAND mkfifo ${run_dir}/${fifo_name})
        string(APPEND wrapper_lines
               "timeout 60 cat '${fifo_name}' >'${fifo_name}.received' &\n")
    endforeach()
    string(APPEND wrapper_lines "${console_line}${tool_prefix}\"$@\"\nstatus=$?\nwait\nexit $status\n")
    file(WRITE ${work}/wrapper.sh "${wrapper_lines}")
    set(command sh ${work}/wrapper.sh ${command})
endif()

file(WRITE ${work}/stdin "")
execute_process(
    COMMAND ${command}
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
set(stderr_expected "")
if(EXISTS ${case_dir}/stderr.expected)
    file(READ ${case_dir}/stderr.expected stderr_expected)
endif()
if(RUNNER)
    # Another system words its reasons its own way: the lines
    # "spanrel: NAME: REASON" are compared up to the reason.
    foreach(text_var IN ITEMS stderr_text stderr_expected)
        string(REGEX REPLACE "(spanrel: [^\n]*): [^:\n]*(\n|$)" "\\1: <reason>\\2" ${text_var}
               "${${text_var}}")
    endforeach()
endif()
if(NOT stderr_text STREQUAL stderr_expected)
    string(APPEND failures "standard error differs:\n--- expected:\n${stderr_expected}\n--- actual:\n${stderr_text}\n---\n")
endif()


if(NORMALISE_CRLF)
    file(READ ${work}/stdout console_text)
    string(REPLACE "\r\n" "\n" console_text "${console_text}")
    file(WRITE ${work}/stdout "${console_text}")
endif()
compare_bytes("console transcript" ${case_dir}/stdout.expected ${work}/stdout)
file(GLOB expected_files LIST_DIRECTORIES false ${case_dir}/*.expected)
foreach(path IN LISTS expected_files)
    get_filename_component(name ${path} NAME)
    if(name STREQUAL "stdout.expected" OR name STREQUAL "stderr.expected")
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

file(GLOB left_behind LIST_DIRECTORIES false ${run_dir}/spanrel-*.tmp)
if(left_behind)
    string(APPEND failures "temporary files left behind: ${left_behind}\n")
endif()
foreach(expect_row IN LISTS expect_rows)
    string(REPLACE "|" ";" expect_row "${expect_row}")
    list(GET expect_row 0 expect_kind)
    list(GET expect_row 1 expect_name)
    list(GET expect_row 2 expect_value)
    if(expect_kind STREQUAL "expect-mode")
        execute_process(COMMAND stat -c %a ${run_dir}/${expect_name}
                        OUTPUT_VARIABLE actual_mode OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT actual_mode STREQUAL expect_value)
            string(APPEND failures "file ${expect_name} has mode ${actual_mode}, expected ${expect_value}\n")
        endif()
    elseif(NOT IS_SYMLINK ${run_dir}/${expect_name})
        string(APPEND failures "file ${expect_name} is no longer a symbolic link\n")
    else()
        file(READ_SYMLINK ${run_dir}/${expect_name} actual_link)
        if(NOT actual_link STREQUAL expect_value)
            string(APPEND failures "link ${expect_name} points to ${actual_link}, expected ${expect_value}\n")
        endif()
    endif()
endforeach()

if(NOT tmpfs_size STREQUAL "")
    execute_process(COMMAND umount ${run_dir})
endif()
if(NOT scratch_dir STREQUAL "")
    file(REMOVE_RECURSE ${scratch_dir})
endif()
if(NOT failures STREQUAL "")
    message(FATAL_ERROR "case ${CASE}, arguments: ${words}\n${failures}")
endif()
