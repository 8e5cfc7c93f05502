# Writes the linker's dynamic list of the program's own symbols that its modules call: every symbol
# they need that no library of theirs gives, which nm shows without a version. (A library without
# versions, as libxlsxwriter, adds names that the program does not have; the linker passes over
# them.) Only these go into the program's dynamic symbol table: all of them (ENABLE_EXPORTS) took up
# to 0.1 MiB more memory at start-up, though no time that could be measured.
#   cmake -DNM=nm -DOUT=list "-DMODULES=a.so;b.so" -P ModuleImports.cmake
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${MODULES} OUTPUT_VARIABLE listing
    COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ @]+) U")
        list(APPEND names ${CMAKE_MATCH_1})
    endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
string(JOIN ";\n  " body ${names})
file(WRITE ${OUT} "{\n  ${body};\n};\n")
