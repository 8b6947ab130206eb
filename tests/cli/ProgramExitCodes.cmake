# ProgramExitCodes.cmake - runs lexigraf-cli once per exit code and checks code and output streams.
function(expect_run code stdoutPattern stderrPattern)
    execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL code)
        message(FATAL_ERROR "lexigraf-cli ${ARGN}: exit ${result}, expected ${code}\n${err}")
    endif()
    if(NOT out MATCHES "${stdoutPattern}")
        message(FATAL_ERROR "lexigraf-cli ${ARGN}: stdout does not match '${stdoutPattern}':\n${out}")
    endif()
    if(NOT err MATCHES "${stderrPattern}")
        message(FATAL_ERROR "lexigraf-cli ${ARGN}: stderr does not match '${stderrPattern}':\n${err}")
    endif()
endfunction()

expect_run(0 "^{\"codePage\":1252,\"keywords\":{.*},\"startstop\":{.*}}\n$" "^$" dump ${DATA}/lists.ini)
expect_run(1 "^{\"codePage\":1252,\"keywords\":{.*}}\n$" "^lexigraf-cli: [^\n]*bad-number-line-3.ini: \\[Keywords\\] line 4: 'x' is not a valid integer value\n$" dump ${DATA}/bad-number-line-3.ini)
expect_run(2 "^$" "^lexigraf-cli: unexpected argument .*usage: lexigraf-cli dump" dump ${DATA}/lists.ini extra)

expect_run(0 "^{\"par\":0,.*{\"par\":11,[^\n]*\n$" "^$" highlight ${DATA}/highlight-default.in)
expect_run(1 "^$" "^lexigraf-cli: Cannot open file [^\n]*\n$" highlight ${DATA}/missing.lsp)
expect_run(2 "^$" "^lexigraf-cli: --format takes .*usage: lexigraf-cli highlight" highlight --format xml)
expect_run(0 "^{\"bytes\":[0-9]+,.*}\n$" "^$" bench --edits 10 ${DATA}/highlight-default.in)
expect_run(1 "lists.ini:6: error: unreachable scope: [^\n]*\n" "^$" lint ${DATA}/lists.ini)
expect_run(0 "^1:1 [^\n]*\n" "^$" explain ${DATA}/highlight-default.in 1:1)

# Without INPUT, and with "-", the text comes from standard input.
file(READ ${DATA}/highlight-styles-ansi.golden golden)
foreach(input IN ITEMS "" "-")
    execute_process(COMMAND ${CLI} highlight --lists ${DATA}/highlight-styles.ini --format ansi ${input}
                    INPUT_FILE ${DATA}/highlight-styles-ansi.in RESULT_VARIABLE result OUTPUT_VARIABLE out)
    if(NOT result EQUAL 0 OR NOT out STREQUAL golden)
        message(FATAL_ERROR "lexigraf-cli highlight '${input}' on standard input: exit ${result}\n${out}")
    endif()
endforeach()

# Standard output on a full disk: the system's reason, exit 1, for every command that prints.
foreach(command IN ITEMS "dump;${DATA}/lists.ini" "highlight;${DATA}/highlight-default.in"
                         "bench;--edits;2;${DATA}/highlight-default.in")
    execute_process(COMMAND ${CLI} ${command} OUTPUT_FILE /dev/full RESULT_VARIABLE result ERROR_VARIABLE err)
    if(NOT result EQUAL 1 OR NOT err STREQUAL "lexigraf-cli: Cannot write standard output. No space left on device\n")
        message(FATAL_ERROR "lexigraf-cli ${command} > /dev/full: exit ${result}\n${err}")
    endif()
endforeach()

# Memory that runs out is said plainly: a text without end on standard input, under a 1 GB address space.
# Skipped under AddressSanitizer, whose shadow memory needs more address space than that.
if(NOT SANITIZED)
    execute_process(COMMAND sh -c "ulimit -v 1000000 && exec \"$0\" highlight" ${CLI}
                    INPUT_FILE /dev/zero RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 1 OR NOT out STREQUAL "" OR NOT err STREQUAL "lexigraf-cli: Out of memory\n")
        message(FATAL_ERROR "lexigraf-cli highlight < /dev/zero under ulimit -v: exit ${result}\n${err}")
    endif()
endif()
