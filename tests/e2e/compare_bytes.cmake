# compare_bytes(label expected actual), for the end-to-end runners: appends to
# the caller's `failures` when the two files differ.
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
