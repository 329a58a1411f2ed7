# What both end-to-end runners (run_case.cmake and
# ../e2e_curves/run_curves_case.cmake) share.

# Reads the row of case CASE in the table CASES: sets `case_name`,
# `expected_exit` and `words`, the row's remaining words (its comment cut).
macro(read_case_row)
    file(STRINGS ${CASES} rows ENCODING UTF-8)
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
endmacro()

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
